#include "cdformat/q_records.h"

#include "cdformat/crc16.h"
#include "cdformat/rw_symbols.h"

namespace tessaly {
namespace {

constexpr uint32_t kFramesPerRecord = 3;

QRecord Seal(CPQSubChannel16& frame, bool p) {
    QRecord record;
    StoreBytes(record, 0, frame.GetData());
    CRC16Store(ByteSpan(record).first(kQFrameSize));
    ClearQPadding(record, p);
    return record;
}

} // namespace

void ClearQPadding(QRecord& record, bool p) {
    std::ranges::fill(ByteSpan(record).subspan(kQFrameSize), 0);
    record.back() = p ? kPBit : 0;
}

void ExpandQToPWSubChannel(std::span<uint8_t, kSubChannelSize> buffer, bool p) {
    // From the end, so that each Q byte is read before its place is written.
    for (size_t bit = buffer.size(); bit-- > 0;) {
        const bool q = (buffer[bit / 8] << bit % 8 & 0x80) != 0;
        buffer[bit] = static_cast<uint8_t>((p ? kPBit : 0) | (q ? kQBit : 0));
    }
}

QRecord MakeQFrameForLba(const QTable& table, int32_t lba, int32_t relative) {
    CPQSubChannel16 frame;
    frame.SetControl(static_cast<uint8_t>(table.leadOutControl << 4));
    frame.SetTrackNumber(kLeadOutTrack);
    frame.SetIndex(1);
    frame.SetRelativeTime(LbaToMsfAbsolute(static_cast<uint32_t>(relative)));
    frame.SetAbsoluteTime(LbaToMsf(lba));
    return Seal(frame, LeadOutPFlag(relative));
}

QRecord MakeQFrameFromTable(const QTable& table, uint32_t index) {
    const size_t number = index / kFramesPerRecord;
    CPQSubChannel16 frame(table.records.at(number < table.records.size() ? number : 0));
    // The running time; bytes 7 to 9 hold the record's pointer.
    frame.SetRelativeTime(LbaToMsfAbsolute(index));
    return Seal(frame, false);
}

} // namespace tessaly
