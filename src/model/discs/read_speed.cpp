// Measuring how fast a drive delivers a source.

#include "model/discs/disc_manager_base.h"
#include "model/sources/drive_reading.h"

namespace tessaly {
namespace {

// The time after which measuring stops, and the full scale of the progress shown.
constexpr uint32_t kTestMs = 20'000;
// Also the speed reported when the test fails before the drive has named its own.
constexpr uint32_t kSingleSpeed = 172;
/// What stands for a drive that only says "the fastest".
constexpr uint32_t kTenfoldSpeed = 1720;

struct Measurement {
    IKCDRProgress* progress;
    int32_t progressBase;
    double progressRange;
    uint64_t bytes = 0;
    uint64_t elapsedMs = 0;

    // In units of 1024 bytes per second: 10,240,000 bytes in 10,000 ms give 1000. The lower bound
    // of 1 ms avoids a division by zero when nothing was timed.
    uint32_t Rate() const {
        return static_cast<uint32_t>(bytes * 1000 / 1024 / std::max<uint64_t>(elapsedMs, 1));
    }

    // Progress follows time, not bytes. With a base of 50 and a range of 50, 10 of the 20 seconds
    // show as 75. The cap is needed because the last read may end after the time is up.
    HRESULT Report() const {
        const double done = static_cast<double>(std::min<uint64_t>(elapsedMs, kTestMs)) / kTestMs;
        uint32_t cancel = 0;
        if (progress)
            progress->SetProgress(static_cast<uint32_t>(progressBase + done * progressRange), &cancel);
        return cancel ? Fail(E_ABORT) : S_OK;
    }

    // Stops at the source's size, at a read that returns nothing, or when the time is up. The
    // clock is checked only between reads, so a slow read can overrun it.
    HRESULT Run(IQVDataSource& source, uint64_t size, ByteSpan chunk) {
        const auto chunkSize = static_cast<uint32_t>(chunk.size());
        uint32_t read = 0;
        // The first read pays for spinning up and seeking, and is not counted.
        RETURN_IF_FAILED(source.Read(chunk.data(), chunkSize, &read));
        const uint64_t start = GetTickCount64();
        while (bytes < size && read != 0 && elapsedMs < kTestMs) {
            RETURN_IF_FAILED(source.Read(chunk.data(), chunkSize, &read));
            bytes += read;
            elapsedMs = GetTickCount64() - start;
            RETURN_IF_FAILED(Report());
        }
        return S_OK;
    }
};

} // namespace

HRESULT CXDiscManagerBase::TestReadSpeed(IQVDataSource* source, IQVDeviceBase* recorder,
                                         IKCDRProgress* progress, int32_t progressBase, double progressRange,
                                         uint32_t* rate, uint32_t* speed) {
    Measurement measurement{progress, progressBase, progressRange};
    uint32_t driveSpeed = kSingleSpeed;
    // Runs on every return, so the caller gets both values even after a failure; before any timed
    // read the rate is 0.
    const ScopeExit report([&] {
        SetOptional(rate, measurement.Rate());
        SetOptional(speed, driveSpeed == SPEED_MAXIMUM ? kTenfoldSpeed : driveSpeed);
    });

    Drive drive;
    RETURN_IF_FAILED(source ? drive.Attach(recorder) : E_INVALIDARG);
    m_transferSize = TransferSizeOf(*drive);
    OpenDrive open(*drive);
    RETURN_IF_FAILED(open.OpenIfClosed());
    drive.action->CheckAndEnableCache();
    drive.action2->SetReadWriteSpeed(drive.client2->GetReadSpeed(), drive.client->GetWriteSpeed());
    driveSpeed = drive.info->GetActualWriteSpeed();

    uint64_t size = 0;
    RETURN_IF_FAILED(source->GetSize(&size));
    const uint32_t blockSize = source->GetBlockSize();
    // A block size of 0 would divide by zero below, and one above the transfer size would leave an
    // empty chunk.
    if (blockSize == 0 || blockSize > m_transferSize)
        return Fail(E_BLOCK_SIZE);
    RETURN_IF_FAILED(m_readBuffer.Reserve(m_transferSize));
    RETURN_IF_FAILED(source->Open());
    const ScopeExit close([&] { source->Close(); });
    // Reads are whole blocks: a transfer size of 65536 with blocks of 2352 gives 27 blocks, or
    // 63504 bytes.
    return measurement.Run(*source, size, m_readBuffer.Span().first(m_transferSize / blockSize * blockSize));
}

} // namespace tessaly
