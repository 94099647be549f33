#include "coclasses/burn_com.h"

#include "coclasses/multi_drive_progress.h"
#include "device/drive_guards.h"
#include "engines/dvd/block_feed.h"
#include "engines/dvd/dvd_engine.h"
#include "runtime/com/apartment.h"

#include <thread>

namespace tessaly {
namespace {

/// One recorder's part of the call.
struct DriveJob {
    IQVDeviceBase* agent = nullptr;
    int32_t consumer = 0;
    HRESULT result = S_OK;
};

/// What all recorders have in common.
struct CommonJob {
    IQVTrackMgr* session;
    CXBlockCoordinator& coordinator;
    MultiDriveProgress& progress;
    uint32_t burnFlags;
    uint32_t option;
};

HRESULT CheckDrive(IQVDeviceBase* agent) {
    Drive drive;
    RETURN_IF_FAILED(drive.Attach(agent));
    OpenDrive open(*drive);
    RETURN_IF_FAILED(open.Open());
    uint32_t discInfo = 0;
    RETURN_IF_FAILED(drive.info->GetDiscInfo(&discInfo));
    RETURN_IF_FAILED(open.Close());
    return discInfo & DISCINFO_ANY_CD ? Fail(E_NOTIMPL) : S_OK;
}

HRESULT SetUp(DriveJob& job, std::span<const DriveJob> earlier, CXBlockCoordinator& coordinator) {
    // An agent serves one thread, so it cannot take part twice.
    if (job.agent && std::ranges::count(earlier, job.agent, &DriveJob::agent) != 0)
        return Fail(E_DEVICE_BUSY);
    RETURN_IF_FAILED(CheckDrive(job.agent));
    return coordinator.RegisterConsumer(job.consumer);
}

HRESULT StartReading(const CommonJob& common, OpenTrack& reading) {
    DvdTrack track{};
    RETURN_IF_FAILED(GetOnlyDvdTrack(*common.session, track));
    return reading.Start(track, common.coordinator);
}

void MultiBurnThreadProc(const CommonJob& common, DriveJob& job, size_t index) {
    const ComApartment apartment;
    job.result = CXDVDBurnEngine().BurnShared(common.session, &common.coordinator, job.consumer, job.agent,
                                              common.progress.SinkOf(index), common.burnFlags, common.option);
    common.progress.Ended(index, job.result);
}

/// Runs a thread for every job that is set up, and returns when all have ended.
void RunWriters(const CommonJob& common, std::span<DriveJob> jobs) {
    std::vector<std::jthread> writers;
    writers.reserve(jobs.size());
    for (size_t index = 0; index < jobs.size(); ++index) {
        DriveJob& job = jobs[index];
        HRESULT started = job.result;
        if (SUCCEEDED(started)) {
            started = Guard([&] {
                writers.emplace_back([&common, &job, index] { MultiBurnThreadProc(common, job, index); });
                return S_OK;
            });
            if (FAILED(started)) {
                job.result = Fail(E_OUTOFMEMORY);
                common.coordinator.UnregisterConsumer(job.consumer);
            }
        }
        // A drive without a writer holds back nobody's progress.
        if (FAILED(started))
            common.progress.Ended(index, started);
    }
}

} // namespace

HRESULT COVXBurnCom::BurnToMultipleDevices(IQVTrackMgr* session, int32_t count, IQVDeviceBase** agents,
                                           IKCDRProgress* progress, uint32_t burnFlags, uint32_t option,
                                           uint32_t* results) {
    if (!session || !agents || !results || count < 1)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        OpenTrack reading;
        CXBlockCoordinator coordinator;
        MultiDriveProgress drivesProgress(progress, static_cast<size_t>(count));
        const CommonJob common{session, coordinator, drivesProgress, burnFlags, option};
        std::vector<DriveJob> jobs(static_cast<size_t>(count));
        for (size_t index = 0; index < jobs.size(); ++index) {
            jobs[index].agent = agents[index];
            jobs[index].result = SetUp(jobs[index], std::span(jobs).first(index), coordinator);
        }

        const bool anyReady =
            std::ranges::any_of(jobs, [](const DriveJob& job) { return SUCCEEDED(job.result); });
        const HRESULT started = anyReady ? StartReading(common, reading) : S_OK;
        for (DriveJob& job : jobs) {
            if (SUCCEEDED(job.result))
                job.result = started;
        }

        RunWriters(common, jobs);
        std::ranges::transform(jobs, results, [](const DriveJob& job) { return Code(job.result); });
        return S_OK;
    });
}

} // namespace tessaly
