/*
 * Carries commands to the drive and hands back views into one buffer. Most queries run through
 * `Query`, which clears the buffer, sends the command and repeats it once after a fault. Mode
 * pages take a path of their own: `ModePage` leaves the whole reply in the buffer, `EditablePage`
 * finds the page there again, and `SendModePage` sends it back. No other command may come between
 * those steps.
 */
#include "device/drive_reader.h"

#include "runtime/share_log.h"

namespace tessaly {
namespace {

/// A page's one-byte length does not count its first two bytes.
constexpr size_t kLongestModePage = 2 + UINT8_MAX;

/// Callers take a refusal as a fact about the disc or the drive. A fault of the drive or of the bus is no
/// such fact, so the command is sent once more.
template <class Command>
BOOL Insist(IQVDeviceBase& drive, Command command) {
    constexpr uint8_t kSenseAbortedCommand = 0x0B;
    const BOOL answer = command();
    if (Accepted(answer))
        return answer;
    // The sense key is read before anything else is sent, as it belongs to the command that just
    // failed. The second answer is final, whatever it is.
    const uint8_t key = drive.GetSenseKey();
    return key == kSenseHardwareError || key == kSenseAbortedCommand ? command() : answer;
}

template <class Command>
ByteView Query(DriveReader& reader, uint32_t length, Command command) {
    ByteView reply;
    // `Ask` clears the buffer on each attempt, so a repeat shows nothing of the failed one. The
    // view has the length asked for, not the length received; bytes the drive did not send read as
    // 0.
    Insist(reader.Drive(), [&] {
        reply = reader.Ask(length, command);
        return !reply.Empty();
    });
    return reply;
}

} // namespace

HRESULT DriveReader::Attach(IQVDeviceBase& drive) {
    // The subtraction is unsigned, so a pointer below the buffer wraps round to a huge offset and
    // is refused along with one that leaves under 1024 bytes. In the 8192-byte buffer, 7168 is the
    // largest offset taken. The members are set after this check, so a failure leaves them
    // unchanged.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(drive.GetDataBuffer(m_buffer.data())) -
                             reinterpret_cast<uintptr_t>(m_buffer.data());
    if (offset > m_buffer.size() - kShortReply)
        return E_DEVICE_INTERFACE;
    m_drive = &drive;
    m_data = ByteSpan(m_buffer).subspan(offset);
    return S_OK;
}

ByteSpan DriveReader::_pri_ClearBuffer() {
    m_buffer.fill(0);
    return m_data;
}

BOOL DriveReader::_pri_ModeSense(uint8_t pageControl, uint8_t pageCode) {
    const BOOL answer = Insist(*m_drive, [&] {
        return m_drive->ModeSense(_pri_ClearBuffer().data(), FullLength(), pageControl, pageCode);
    });
    const std::optional<size_t> offset = ModePageOffset(m_data);
    // There must be room for the longest possible page, 257 bytes from its start, so that its
    // length byte cannot lead a decoder out of the data area.
    if (Accepted(answer) && offset && Reply().Has(*offset, kLongestModePage))
        return answer;
    _pri_ClearBuffer();
    return FALSE;
}

BOOL DriveReader::_PriGetConfiguration(uint8_t requestType, Feature first, uint16_t length) {
    constexpr uint8_t kOpcode = 0x46;
    const auto code = static_cast<uint16_t>(first);
    if (length == 0) {
        return Insist(*m_drive, [&] {
            return m_drive->GetConfiguration(_pri_ClearBuffer().data(), FullLength(), requestType, code);
        });
    }

    ShareLog.LogVerbose("_PriGetConfiguration: RT = %d, PageCode = %d, BufLen = %d", requestType, code,
                        length);
    // The length is cut to the data area before it goes into bytes 7 and 8, high byte first: 256
    // is stored as 01 00. Unlike the branch above, this command is sent a single time.
    const uint32_t wanted = std::min<uint32_t>(length, FullLength());
    uint8_t cdb[10] = {kOpcode, static_cast<uint8_t>(requestType & 3)};
    StoreBe16(cdb, 2, code);
    StoreBe16(cdb, 7, wanted);
    return m_drive->ExecuteCdb(CDB_DATA_IN, _pri_ClearBuffer().data(), wanted, sizeof cdb, cdb);
}

ByteView DriveReader::ModePage(uint8_t code) {
    return Accepted(_pri_ModeSense(kPageControlCurrent, code)) ? FindModePage(m_data, code) : ByteView();
}

ByteSpan DriveReader::EditablePage() {
    // The offset is worked out from the reply in the buffer. If that gives none, the place after
    // the mode header is used, so that there is still a byte for `SendModePage` to change.
    return m_data.subspan(ModePageOffset(m_data).value_or(kModeHeaderSize));
}

bool DriveReader::SendModePage() {
    // "Parameters saveable" is reserved in MODE SELECT.
    constexpr uint8_t kSaveable = 0x80;
    EditablePage()[0] &= ~kSaveable;
    // The data goes out from the mode header on, not from the page. Nothing clears the buffer
    // here, so a repeat sends the same bytes.
    return Accepted(Insist(*m_drive, [this] { return m_drive->ModeSelect(m_data.data()); }));
}

FeatureDescriptor DriveReader::ReadFeature(Feature feature) {
    return Accepted(_PriGetConfiguration(kFeaturesFromStart, feature)) ? FirstFeature(m_data, feature)
                                                                       : FeatureDescriptor();
}

std::optional<DiscInformation> DriveReader::ReadDiscInformation() {
    return DecodeDiscInformation(Query(*this, kShortReply, [this](uint8_t* data, uint32_t size) {
        return m_drive->ReadDiscInformation(data, size);
    }));
}

std::optional<TrackInformation> DriveReader::ReadTrack(uint32_t number) {
    return DecodeTrackInformation(Query(*this, FullLength(), [&](uint8_t* data, uint32_t size) {
        return m_drive->ReadTrackInformation(data, size, kAddressByTrack, number);
    }));
}

std::optional<FormatCapacities> DriveReader::ReadFormatCapacities() {
    const ByteView reply = Query(*this, kShortReply, [this](uint8_t* data, uint32_t size) {
        return m_drive->ReadFormatCapacities(data, size);
    });
    return reply.Empty() ? std::nullopt : std::optional(DecodeFormatCapacities(reply));
}

std::optional<int32_t> DriveReader::ReadCapacity() {
    constexpr uint32_t kReplySize = 8;
    const ByteView reply = Query(*this, kReplySize, [this](uint8_t* data, uint32_t size) {
        return m_drive->ReadCapacity(data, size);
    });
    // The address is the first four bytes taken as a signed number: FF FF FF FF gives -1.
    return reply.Empty() ? std::nullopt : std::optional(static_cast<int32_t>(reply.Be32(0)));
}

ByteView DriveReader::ReadToc(uint8_t format, bool asTime, uint8_t track) {
    // A full table of contents may use the whole data area; other formats are held to 1024 bytes.
    return Query(*this, format == kTocFormatFull ? FullLength() : kShortReply,
                 [&](uint8_t* data, uint32_t size) {
                     return m_drive->ReadTocPmaAtip(data, size, asTime, format, track);
                 });
}

ByteView DriveReader::ReadStructure(uint8_t format) {
    return Query(*this, FullLength(), [&](uint8_t* data, uint32_t size) {
        return m_drive->ReadDiscStructure(data, size, 0, 0, format);
    });
}

ByteView DriveReader::ReadPerformance(uint8_t type, uint8_t dataType) {
    constexpr uint16_t kMostDescriptors = 32;
    return Query(*this, type == kPerformanceTypeNominal ? kShortReply : FullLength(),
                 [&](uint8_t* data, uint32_t size) {
                     return m_drive->GetPerformance(data, size, type, dataType, kMostDescriptors);
                 });
}

} // namespace tessaly
