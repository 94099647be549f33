/*
 * Estimates how many blocks a session needs and how many the disc offers. EstimateSize adds up the
 * tracks, reads the disc and then adds the cost of leaving it open. Session and agent may each be
 * null, and their share then stays 0. A scope guard hands over both numbers on every return, so
 * after a failure the caller gets what was reached until then.
 */
#include "coclasses/burn_com.h"

#include "device/drive_guards.h"

namespace tessaly {
namespace {

/// What leaving a disc open costs: the lead-out and next lead-in, or the border.
struct SessionOverhead {
    uint32_t media;
    uint32_t blocks;
};

constexpr SessionOverhead kSessionOverheads[] = {
    {DISCINFO_ANY_CD, 11402},
    {DISCINFO_DVDPLUSR, 2048},
    {DISCINFO_DVDR, 28672},
};

// Any one of these flags is enough to add the overhead.
constexpr uint32_t kFurtherSession =
    BURNPARAM_OPENSESSION | BURNPARAM_CLOSEOPENSESSIONFIRST | BURNPARAM_KEEPDISCOPEN;

HRESULT AddSessionBlocks(IQVTrackMgr& session, uint32_t& needed) {
    uint32_t count = 0;
    session.GetTrackCount(&count);
    for (uint32_t index = 0; index < count; ++index) {
        IQVTrack* track = nullptr;
        IQVDataSource* source = nullptr;
        RETURN_IF_FAILED(session.GetTrack(static_cast<int32_t>(index), &track));
        // A track without a source answers E_INVALIDARG, and adds nothing.
        const HRESULT found = track ? track->GetDataSource(&source) : S_OK;
        if (FAILED(found) && found != E_INVALIDARG)
            return Fail(found);
        if (FAILED(found) || !source)
            continue;
        uint64_t size = 0;
        RETURN_IF_FAILED(source->GetSize(&size));
        // Checked first because the size is divided by it below.
        if (source->GetBlockSize() == 0)
            return Fail(E_BLOCK_SIZE);
        // A track of 614400 bytes in blocks of 2048 with a pregap of 150 adds 300 + 150 = 450.
        needed += static_cast<uint32_t>(size / source->GetBlockSize()) + track->GetPregap();
    }
    return S_OK;
}

HRESULT ReadDisc(IQVDeviceBase& agent, uint32_t& discInfo, uint32_t& capacity) {
    IQVDeviceInfo* info = nullptr;
    RETURN_IF_FAILED(Borrow(&agent, info));
    OpenDrive open(agent);
    RETURN_IF_FAILED(open.OpenIfClosed());
    return info->GetDiscInfo(&discInfo, &capacity);
}

} // namespace

HRESULT COVXBurnCom::EstimateSize(IQVTrackMgr* session, IQVDeviceBase* agent, uint32_t* capacity,
                                  uint32_t* neededBlocks, uint32_t burnFlags) {
    uint32_t available = 0;
    uint32_t needed = 0;
    const ScopeExit report([&] {
        SetOptional(capacity, available);
        SetOptional(neededBlocks, needed);
    });

    uint32_t discInfo = 0;
    if (session)
        RETURN_IF_FAILED(AddSessionBlocks(*session, needed));
    if (agent)
        RETURN_IF_FAILED(ReadDisc(*agent, discInfo, available));
    // The disc info stays 0 without an agent, so nothing is added then. For a CD kept open, 450
    // blocks become 450 + 11402 = 11852.
    for (const SessionOverhead& overhead : kSessionOverheads) {
        if ((burnFlags & kFurtherSession) && (discInfo & overhead.media))
            needed += overhead.blocks;
    }
    return S_OK;
}

} // namespace tessaly
