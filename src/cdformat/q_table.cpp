/*
 * Turns a laid-out session into lead-in Q records: three pointer entries for first track, last
 * track and lead-out, then one entry per track in session order. Each record is encoded in a
 * temporary 16-byte P-Q frame and copied out. All queries that can fail come before the first
 * write to the table, so an error leaves it as it was.
 */
#include "cdformat/q_table.h"

#include "runtime/com/hand_counted.h"

namespace tessaly {
namespace {

// `SetControl` reads the high nibble, so control 4 is passed on as 0x40. The ADR is 1, from the
// frame's default mode.
QRecord MakeRecord(uint8_t control, uint32_t point, Msf pointer) {
    CPQSubChannel16 frame;
    frame.SetControl(static_cast<uint8_t>(control << 4));
    frame.SetPoint(point);
    frame.SetAbsoluteTime(pointer);
    QRecord record;
    StoreBytes(record, 0, frame.GetData());
    return record;
}

HRESULT GetEndAddress(IQVTrack& track, Msf& end) {
    IQVReadBlock* reader = nullptr;
    RETURN_IF_FAILED(Borrow(&track, reader));
    uint64_t blocks = 0;
    RETURN_IF_FAILED(reader->GetBlockCount(&blocks));
    end = LbaToMsf(static_cast<int32_t>(track.GetStartAddress() + blocks));
    return S_OK;
}

} // namespace

HRESULT BuildQTable(IQVTrackMgr& session, QTable& table) {
    IQVSessionParameter* parameters = nullptr;
    RETURN_IF_FAILED(Borrow(&session, parameters));
    uint32_t count = 0;
    RETURN_IF_FAILED(session.GetTrackCount(&count));
    if (count == 0)
        return Fail(E_INVALID_STATE);
    std::vector<IQVTrack*> tracks(count);
    for (uint32_t index = 0; index < count; ++index)
        RETURN_IF_FAILED(
            Required(session.GetTrack(static_cast<int32_t>(index), &tracks[index]), tracks[index]));
    Msf leadOut;
    RETURN_IF_FAILED(GetEndAddress(*tracks.back(), leadOut));

    IQVTrackMgr4* numbering = nullptr;
    RETURN_IF_FAILED(Borrow(&session, numbering));
    const uint32_t first = numbering->GetFirstTrackNumber();
    // The session format is the disc type as it is stored, in BCD.
    const uint8_t discType = BcdToBin(parameters->GetSessionFormat());
    table.leadOutControl = tracks.back()->GetControlNibble();
    // The frame's setters encode to BCD again, hence the binary values here: a stored disc type
    // 0x20 becomes 20, then 0x20 in the record. With first track 1 and three tracks, the last is 1
    // + 3 - 1 = 3.
    table.records = {
        MakeRecord(tracks.front()->GetControlNibble(), kPointFirstTrack,
                   {static_cast<uint8_t>(first), discType, 0}),
        MakeRecord(table.leadOutControl, kPointLastTrack, {static_cast<uint8_t>(first + count - 1), 0, 0}),
        MakeRecord(table.leadOutControl, kPointLeadOut, leadOut)};
    for (uint32_t number = first; IQVTrack * track : tracks) {
        const Msf start = LbaToMsf(static_cast<int32_t>(track->GetStartAddress()));
        table.records.push_back(MakeRecord(track->GetControlNibble(), number++, start));
    }
    return S_OK;
}

} // namespace tessaly
