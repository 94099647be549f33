/*
 * Checks how raw drive replies become track records, for track information and for both table of
 * contents formats. The tests feed hand-written reply bytes to the decoders and compare the
 * fields. The main concern is what a decoder must leave unset when the reply is too short or its
 * flags say a field is not valid.
 */
#include "model/session/track_record.h"

#include "support/test_data.h"

namespace tessaly::test {
namespace {

TEST(TrackRecord, ReadsTrackInformationAsFarAsItIsValid) {
    Bytes reply =
        Hex("0022 03 02 00 14 22 03  00001000 00001200 00000040 00000020 00000240 000011FF 01 02 0000");
    TrackRecord track = DecodeTrackInformation(reply, false);
    EXPECT_EQ(std::tie(track.control, track.kind, track.dataMode, track.number, track.session, track.packet),
              std::tuple(4, 3u, 2, 0x103u, 0x202u, true));
    EXPECT_EQ(std::tie(track.start, track.nextWritable, track.freeBlocks, track.length, track.lastRecorded),
              std::tuple(0x1000u, 0x1200u, 0x40u, 0x240u, 0x11FFu));
    EXPECT_EQ(DecodeTrackInformation(reply, true).kind, 2u);

    // A length of 0x1C makes 30 bytes valid, so the high halves are ignored although still in the
    // buffer. The cleared flags in byte 7 leave both addresses at kNoAddress.
    StoreBytes(reply, 0, Hex("001C 03 02 00 02 0F 00"));
    track = DecodeTrackInformation(reply, false);
    EXPECT_EQ(std::tie(track.kind, track.number, track.session, track.nextWritable, track.lastRecorded),
              std::tuple(0u, 3u, 2u, kNoAddress, kNoAddress));
}

TEST(TrackRecord, ReadsBothKindsOfTocDescriptor) {
    const struct {
        TrackRecord track;
        uint32_t start;
        uint8_t dataMode;
    } cases[] = {
        {DecodeFullTocDescriptor(Hex("02 14 00 05 000000 00 01 02 03"), true), 4503, 2},
        {DecodeFullTocDescriptor(Hex("02 12 00 05 000000 00 00 00 00"), true), 0, 0},
        {DecodeFullTocDescriptor(Hex("02 54 00 05 000000 00 01 02 03"), false), 0, 1},
        {DecodeTocDescriptor(Hex("02 14 05 00 00 01 02 03"), false, true), 4503, 1},
        {DecodeTocDescriptor(Hex("02 10 05 00 00 01 02 03"), false, false), 0x010203, 0},
    };
    for (const auto& [track, start, dataMode] : cases)
        EXPECT_EQ(std::tie(track.session, track.number, track.start, track.dataMode),
                  std::tuple(2u, 5u, start, dataMode));
}

} // namespace
} // namespace tessaly::test
