#include "device/agent/command_layer.h"

#include "runtime/bytes.h"

namespace tessaly {
namespace {

constexpr uint8_t kOpFormatUnit = 0x04;
constexpr uint8_t kOpReadDvdStructure = 0xAD;
constexpr uint8_t kOpSendDvdStructure = 0xBF;

std::string CueRowText(ByteView row) {
    constexpr uint8_t kFirstShown = 0x14;
    std::string hex;
    std::string characters;
    for (const uint8_t byte : row.Span()) {
        hex += Format("%02X ", byte);
        characters += byte < kFirstShown ? '.' : static_cast<char>(byte);
    }
    return hex + '\t' + characters;
}

} // namespace

BOOL AgentCommandLayer::SendCueSheet(const uint8_t* entries, uint32_t length) {
    Guard([&] {
        LogCueSheet({entries, entries ? length : 0});
        return S_OK;
    });
    const BOOL answer = m_device->SendCueSheet(entries, length);
    if (!Accepted(GetCommandStatus()))
        ShareLog.LogTimedError(kAgentSource, __LINE__, "Error! Sense Key: %X-%X-%X-%X\n", GetCommandStatus(),
                               GetSenseKey(), GetAsc(), GetAscq());
    return answer;
}

void AgentCommandLayer::LogCueSheet(std::span<const uint8_t> entries) const {
    constexpr size_t kRowSize = 8;
    constexpr char kTitle[] = "==== Send Cue Sheet =====";
    constexpr char kRule[] = "=====================================================";

    LogToSink("%s", kTitle);
    _pri_LogFormat({}, "%s", kTitle);
    for (const ByteView row : ByteView(entries).Records(kRowSize)) {
        const std::string text = CueRowText(row);
        if (m_logSink)
            m_logSink->WriteLine(0, text.c_str(), FALSE, FALSE);
        _pri_Log({}, text.c_str());
    }
    LogToSink("%s", kRule);
    _pri_LogFormat({}, "==== End Send Cue Sheet =====");
    _pri_LogFormat(kFileLine, "%s", kRule);
}

BOOL AgentCommandLayer::FlushCache(BOOL immediate) {
    _pri_LogFormat(kStampedFileLine, "==== Flush Cache (%s) =====", immediate ? "Immed" : "Not Immed");
    return m_device->FlushCache(immediate);
}

BOOL AgentCommandLayer::CloseSession(BOOL immediate, uint8_t function) {
    _pri_LogFormat(kStampedFileLine, "Close Session Immed(%d) Code(%d)", immediate, function);
    return m_device->CloseSession(immediate, function);
}

BOOL AgentCommandLayer::CloseTrack(BOOL immediate, uint32_t track) {
    _pri_LogFormat(kFileLine, "CloseTrack Track(%d)", track);
    return m_device->CloseTrack(immediate, track);
}

BOOL AgentCommandLayer::ReserveTrack(uint32_t blocks) {
    _pri_LogFormat(kStampedFileLine, "ReserveTrack NumOfBlock(%d)", blocks);
    return m_device->ReserveTrack(blocks);
}

BOOL AgentCommandLayer::Blank(BOOL immediate, uint8_t type, uint32_t startAddress) {
    _pri_LogFormat(kStampedFileLine, "Blank. Immed(%d), Format_Type(%d), StartAddress(%d)", immediate, type,
                   startAddress);
    return m_device->Blank(immediate, type, startAddress);
}

BOOL AgentCommandLayer::InsertEject(BOOL eject) {
    _pri_LogFormat(kStampedFileLine, "%s Logical Unit", eject ? "Eject" : "Insert");
    return m_device->InsertEject(eject);
}

BOOL AgentCommandLayer::LoadUnload(BOOL immediate, BOOL loadUnload, BOOL start, uint8_t slot) {
    _pri_LogFormat(kStampedFileLine, "Load/Unload Logical Unit L_UN(%d) Start(%d) Slot(%d)", loadUnload,
                   start, slot);
    return m_device->LoadUnload(immediate, loadUnload, start, slot);
}

BOOL AgentCommandLayer::StartStopUnit(BOOL stop) {
    _pri_LogFormat(kStampedFileLine, "%s Logical Unit", stop ? "Stop" : "Start");
    return m_device->StartStopUnit(stop);
}

BOOL AgentCommandLayer::LockUnlock(BOOL lock) {
    _pri_LogFormat(kStampedFileLine, "%s Logical Unit", lock ? "Lock" : "Un-Lock");
    return m_device->LockUnlock(lock);
}

BOOL AgentCommandLayer::SetStreaming(const uint8_t* descriptor, uint32_t length) {
    _pri_LogFormat(kStampedFileLine, "SetStreaming");
    return m_device->SetStreaming(descriptor, length);
}

BOOL AgentCommandLayer::ReadCapacity(uint8_t* buffer, uint32_t length) {
    constexpr uint32_t kSlowTimeoutSeconds = 600;
    constexpr DWORD kSlowPauseMs = 1000;
    if (m_slowDrive) {
        SetCommandTimeout(kSlowTimeoutSeconds);
        Sleep(kSlowPauseMs);
    }
    return m_device->ReadCapacity(buffer, length);
}

BOOL AgentCommandLayer::SendDVDStructure(uint8_t format, uint8_t* buffer, uint16_t length) {
    _pri_LogFormat(kVerboseLine, "** SendDVDStructure(Format[%d])", format);
    uint8_t cdb[12] = {kOpSendDvdStructure};
    cdb[7] = format;
    StoreBe16(cdb, 8, length);
    return ExecuteCdb(CDB_DATA_OUT, buffer, length, sizeof cdb, cdb);
}

BOOL AgentCommandLayer::ReadDVDStructure(uint32_t address, uint8_t layer, uint8_t format, uint8_t* buffer,
                                         uint32_t length, uint8_t agid) {
    _pri_LogFormat(kVerboseLine, "** ReadDVDStructure(LBA(0x%x) LayerNo(%d) Format[%d])", address, layer,
                   format);
    const auto wanted = static_cast<uint16_t>(length);
    uint8_t cdb[12] = {kOpReadDvdStructure};
    StoreBe32(cdb, 2, address);
    cdb[6] = layer;
    cdb[7] = format;
    StoreBe16(cdb, 8, wanted);
    cdb[10] = static_cast<uint8_t>(agid << 6);
    return ExecuteCdb(CDB_DATA_IN, buffer, wanted, sizeof cdb, cdb);
}

HRESULT AgentCommandLayer::FormatUnitEx(uint8_t* list, uint32_t length, uint8_t flags, uint16_t interleave,
                                        uint8_t control) {
    uint8_t cdb[6] = {kOpFormatUnit, flags};
    StoreBe16(cdb, 3, interleave);
    cdb[5] = control;
    return Accepted(ExecuteCdb(CDB_DATA_OUT, list, length, sizeof cdb, cdb)) ? S_OK : LastFailure();
}

HRESULT AgentCommandLayer::ReportSenseError(IXLogUtil2* log) {
    const uint32_t status = GetCommandStatus();
    if (Accepted(status))
        return S_FALSE;
    const uint8_t key = GetSenseKey(), asc = GetAsc(), ascq = GetAscq();
    if (log)
        log->WriteFormatted(1, FALSE, TRUE, "Error! Sense Key: %X-%X-%X-%X", status, key, asc, ascq);
    _pri_LogFormat(kStampedFileLine, "!! Sense Key: %X-%X-%X-%X", status, key, asc, ascq);
    return ShareLog.LogTimedError(kAgentSource, __LINE__, "!! Sense Key: %X-%X-%X-%X\n", status, key, asc,
                                  ascq);
}

void AgentCommandLayer::_pri_LogFormat(LogStyle style, const char* format, ...) const {
    style.owner = m_name;
    va_list arguments;
    va_start(arguments, format);
    LogV(style, format, arguments);
    va_end(arguments);
}

void AgentCommandLayer::LogToSink(const char* format, ...) const {
    if (!m_logSink)
        return;
    char text[CQVShareLog::kTextSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    m_logSink->WriteFormatted(0, FALSE, FALSE, "%s", text);
}

} // namespace tessaly
