/*
 * Fills the drive's write parameters page from a session, a track or given parameters, and sends
 * it. The public methods differ in the filler that they pass to `BuildWritePage`, which first
 * settles test writing and underrun protection, then sends the page, and after success sets
 * Just-Link and the speeds. `SendWritePage` puts in the common fields before it runs the filler,
 * so a filler can read the session's values and override them. The settings for test writing and
 * underrun protection are members of the agent, and what the check changes in them outlasts the
 * call. `CheckAndEnableCache` stands apart and edits the caching page.
 */
#include "device/agent/device_agent.h"

#include "device/write_page_dump.h"

namespace tessaly {
namespace {

/// In blocks: one ECC block of a DVD, and the run-out and run-in between two packets of a CD.
constexpr uint8_t kDvdPacketBlocks = 16;
constexpr uint8_t kCdLinkBlocks = 7;

/// The feature that says whether the drive can simulate this kind of writing; none if no drive can.
std::optional<Feature> FeatureOfTestWrite(uint32_t discInfo, uint8_t writeType) {
    // MMC offers test writing on DVD-R and sequential DVD-RW only: DVD+R and restricted overwrite have
    // no such mode.
    constexpr uint32_t kSequentialDvd = DISCINFO_DVDR | DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE;
    // A CD with another write type, such as raw, drops through to none, which makes the caller
    // turn test writing off.
    if (discInfo & DISCINFO_ANY_CD) {
        if (writeType == kWriteTypeSao)
            return Feature::CdMastering;
        if (writeType == kWriteTypeTao)
            return Feature::CdTrackAtOnce;
    } else if ((discInfo & kSequentialDvd) && (writeType == kWriteTypePacket || writeType == kWriteTypeSao)) {
        return Feature::DvdRWrite;
    }
    return std::nullopt;
}

void FillForWholeSession(WritePage& page, bool withSubChannel, bool keepMulti) {
    // Only the final mode is replaced; a session that announces a next one keeps its mode.
    if (!keepMulti && page.multiSession == kMultiSessionFinal)
        page.multiSession = kMultiSessionNone;
    if (withSubChannel)
        page.dataBlockType = kDataBlockRawPw;
    else
        page.dataBlockType = page.sessionFormat != 0 ? kDataBlockMode2Mixed : kDataBlockRaw;
}

/// Packets in a session that stays open need a link size; otherwise the drive's page decides.
void FillLinking(WritePage& page, bool packet, bool multi) {
    // The valid flag has to be set before the link size is worked out below.
    if (packet && multi) {
        page.linkSizeValid = true;
        page.packetSize = kDvdPacketBlocks;
    }
    // A packet in an open session gets 16. A track without packets gets 7 if the drive's page
    // marks the link size as valid, else 0.
    page.linkSize = !page.linkSizeValid ? 0 : packet ? kDvdPacketBlocks : kCdLinkBlocks;
}

} // namespace

HRESULT CXQVDeviceAgent::PrepareSessionWriteParameters(IQVSessionParameter* session, BOOL raw,
                                                       uint32_t subChannel, BOOL keepMulti) {
    return Guard([&] {
        return BuildWritePage(session, [&](WritePage& page) {
            // Replaces the session's own write method, which `SendWritePage` has just put in.
            page.writeType = kWriteTypeSao;
            page.linkSizeValid = false;
            page.linkSize = 0;
            FillForWholeSession(page, raw && subChannel, keepMulti);
        });
    });
}

HRESULT CXQVDeviceAgent::PrepareSessionWriteParametersEx(IQVSessionParameter* session, BOOL raw,
                                                         uint32_t subChannel, uint8_t dataBlockType,
                                                         BOOL keepMulti) {
    return Guard([&] {
        return BuildWritePage(session, [&](WritePage& page) {
            // Chooses the block type that the end of this filler builds on: the caller's type is
            // ORed into it, replaces it for the raw write type, and is ignored for raw writing
            // with sub-channels.
            FillForWholeSession(page, raw && subChannel, keepMulti);
            // The field still holds what the drive reported, so a drive without a link size keeps
            // 0.
            if (!keepMulti && page.linkSize != 0)
                page.linkSize = kCdLinkBlocks;
            // Raw writing takes whole sectors, whatever the session's format.
            if (!(raw && subChannel))
                page.dataBlockType =
                    page.writeType == kWriteTypeRaw ? dataBlockType : page.dataBlockType | dataBlockType;
        });
    });
}

HRESULT CXQVDeviceAgent::PrepareTrackWriteParameters(IQVTrack* track, IQVSessionParameter* session,
                                                     BOOL packet, uint32_t, uint32_t, BOOL fixedPacket,
                                                     BOOL multi) {
    if (!track)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        return BuildWritePage(session, [&](WritePage& page) {
            // Read before `multiSession` is changed below; at this point it holds the session's
            // mode.
            const bool staysOpen = multi || page.multiSession == kMultiSessionNext;
            page.trackMode = packet ? kTrackModeIncrementalData : track->GetControlNibble();
            page.copy = false;
            page.fixedPacket = fixedPacket;
            page.dataBlockType = static_cast<uint8_t>(track->GetSectorType());
            // Has to come before the last test, because it can turn `linkSizeValid` on.
            FillLinking(page, packet, staysOpen);
            if (packet && staysOpen)
                page.multiSession = kMultiSessionNext;
            // Covers fixed packets in a session that does not stay open, for which `FillLinking`
            // leaves the packet size alone.
            if (packet && fixedPacket && page.linkSizeValid)
                page.packetSize = kDvdPacketBlocks;
        });
    });
}

HRESULT CXQVDeviceAgent::SetWriteParameters(IQVWriteParameter* parameters, IQVSessionParameter* session,
                                            BOOL packet) {
    constexpr size_t kClearedAt = 46, kClearedBytes = 4;
    if (!parameters)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        return BuildWritePage(session, [&](WritePage& page) {
            const bool staysOpen = page.multiSession == kMultiSessionNext;
            page.trackMode = parameters->GetTrackMode();
            page.dataBlockType = parameters->GetDataBlockType();
            // Cleared in the reader's own copy, bytes 46 to 49 of the page, and not through
            // `page`.
            std::ranges::fill(m_reader.EditablePage().subspan(kClearedAt, kClearedBytes), 0);
            if (packet && staysOpen) {
                page.fixedPacket = true;
                // Adds the incremental mode without its data bit, so that bit stays as the
                // caller's parameters have it.
                page.trackMode |= kTrackModeIncrementalData & ~kTrackModeData;
            }
            FillLinking(page, packet, staysOpen);
        });
    });
}

HRESULT CXQVDeviceAgent::BuildWritePage(IQVSessionParameter* session, const PageFiller& fill) {
    if (!session)
        return Fail(E_INVALIDARG);
    // Comes first because it may change the two members that `SendWritePage` copies into the page.
    HRESULT result = _pri_CheckBufferUnderrunFree(session->GetWriteMethod());
    if (SUCCEEDED(result))
        result = SendWritePage(*session, fill);
    // Just-Link follows the underrun setting and is touched only once the drive has taken the
    // page.
    if (SUCCEEDED(result)) {
        _pri_EnableJustLink(m_bufferUnderrunFree);
        SetReadWriteSpeed(m_readSpeed, m_writeSpeed);
    }
    LogSenseError();
    return Record(result);
}

HRESULT CXQVDeviceAgent::SendWritePage(IQVSessionParameter& session, const PageFiller& fill) {
    const auto refused = [this] {
        LogSenseError();
        return LastFailure(E_MODE_SELECT_FAILED);
    };
    // A page that is too short ends the call if the drive accepted the command or an error is on
    // record; otherwise sending is still tried.
    if (m_reader.ModePage(kPageWriteParameters).Size() < WritePage::kSize) {
        ShareLog.LogError(kAgentSource, __LINE__, "Fail to do ModeSense(0x5)\n");
        // A reply that is not the page would take the settings nowhere.
        if (Accepted(GetCommandStatus()) || FAILED(GetLastError()))
            return refused();
    }
    WritePage sent;
    const bool accepted = m_reader.SendWritePage([&](WritePage& page) {
        page.testWrite = m_testWrite;
        page.bufferUnderrunFree = m_bufferUnderrunFree;
        page.writeType = session.GetWriteMethod();
        page.multiSession = session.GetMultiSessionMode();
        page.sessionFormat = session.GetSessionFormat();
        fill(page);
        // Copied after the filler has run, so both logs show the final fields, also when the drive
        // refuses them.
        sent = page;
    });
    _pri_DumpWriteParameterPage(0, m_logSink.Get(), sent);
    _pri_DumpWriteParameterPage(0, DiscManagerLog().Get(), sent);
    if (accepted)
        return S_OK;
    LogSenseError();
    return refused();
}

HRESULT CXQVDeviceAgent::_pri_CheckBufferUnderrunFree(uint8_t writeType) {
    constexpr unsigned kTestWriteFlag = 2;
    uint32_t discInfo = 0;
    // A failure here leaves both settings as they were.
    RETURN_IF_FAILED(ReadDiscWord(discInfo));
    if (const std::optional<Feature> feature = FeatureOfTestWrite(discInfo, writeType)) {
        const FeatureDescriptor descriptor = m_reader.ReadFeature(*feature);
        // Only a feature that is present and lacks the flag turns test writing off; an absent one
        // leaves the setting alone. Nothing here turns it back on.
        if (descriptor.Present() && !descriptor.Flag(kTestWriteFlag))
            m_testWrite = 0;
    } else {
        m_testWrite = 0;
        m_bufferUnderrunFree = 1;
    }
    return S_OK;
}

void CXQVDeviceAgent::_pri_EnableJustLink(bool enable) {
    constexpr uint8_t kShortestPage = 5;
    constexpr size_t kOfferedAt = 2, kEnabledAt = 3;
    const ByteView page = m_reader.ModePage(kPageJustLink);
    // Leaves if the page is too short, the drive does not offer the function, or the bit is
    // already as wanted. The last test is what lets the XOR below stand for both directions: it
    // runs only when the bit has to change.
    if (page.U8(1) < kShortestPage || !page.Bit(kOfferedAt, 0) || page.Bit(kEnabledAt, 0) == enable)
        return;
    m_reader.EditablePage()[kEnabledAt] ^= 1;
    if (m_reader.SendModePage())
        _pri_Log({}, "** OK to enable Just-Link");
    else
        _pri_Log({.share = Share::LogTimedError, .source = kAgentSource}, "!! Fail to enable Just-Link");
}

HRESULT CXQVDeviceAgent::CheckAndEnableCache() {
    constexpr size_t kFlagsAt = 2;
    constexpr uint8_t kWriteCacheEnabled = 0x04;
    _pri_LogFormat(kVerboseLine, "CheckAndEnableCache()");
    const ByteView page = m_reader.ModePage(kPageCaching);
    // A drive without the page counts as success, just like one whose cache is already on.
    if (!page.Has(kFlagsAt, 1) || (page.U8(kFlagsAt) & kWriteCacheEnabled))
        return S_OK;
    m_reader.EditablePage()[kFlagsAt] |= kWriteCacheEnabled;
    // A refusal is logged but does not fail the call, so callers cannot tell from the result
    // whether the cache is on.
    if (!m_reader.SendModePage())
        LogSenseError();
    return S_OK;
}

} // namespace tessaly
