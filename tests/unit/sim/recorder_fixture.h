/*
 * Drives a simulated recorder with raw command blocks. The helpers build a block as bytes or hex
 * text, run it on the fixture's one drive and keep the answer in `m_reply`. Sending helpers return
 * the decoded sense, asking helpers the bytes received, so `Status` must be read before the next
 * command replaces the reply.
 */
#pragma once

#include "sim/recorder/recorder.h"
#include "support/test_data.h"

#include <ostream>

namespace tessaly::sim {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Sense`.
// The unary plus promotes small integers, which then print as numbers and not as characters.
inline void PrintTo(const Sense& sense, std::ostream* out) {
    *out << std::hex << static_cast<int>(sense.key) << '/' << +sense.asc << '/' << +sense.ascq << std::dec;
}

} // namespace tessaly::sim

namespace tessaly::test {

using sim::Fields;
using sim::GetNumber;
using sim::MediumKind;
using sim::Sense;
namespace sense = sim::sense;

inline constexpr Sense kGood = sense::kNone;

/// Speaks to a recorder in bare command blocks, spelled out from MMC.
class RecorderTest : public testing::Test {
protected:
    RecorderTest() {
        m_drive.Open();
        m_drive.Options().busyPolls = 0;
    }

    void Insert(sim::Medium medium) {
        m_drive.Insert(std::move(medium));
        // The first poll after a load reports the medium change. Taking it here keeps it from
        // answering the test's own first command.
        ASSERT_EQ(Send("00 00 00 00 00 00"), sense::kMediumChanged);
    }

    const sim::Medium& Disc() const { return m_drive.Disc(); }

    Sense Send(const Bytes& cdb, Bytes data = {}) {
        m_reply = m_drive.Execute({cdb, data.empty() ? host::Direction::None : host::Direction::Out, data});
        EXPECT_NE(m_reply.status, host::Status::Undelivered);
        return sim::SenseOf(m_reply);
    }
    Sense Send(std::string_view cdb, Bytes data = {}) { return Send(Hex(cdb), std::move(data)); }

    /// The bytes that came; `Status` tells whether the command failed.
    Bytes Ask(const Bytes& cdb) {
        // Offers the largest buffer the drive accepts, then cuts it to what was transferred.
        Bytes data(m_drive.MaxTransfer());
        m_reply = m_drive.Execute({cdb, host::Direction::In, data});
        data.resize(m_reply.transferred);
        return data;
    }
    Bytes Ask(std::string_view cdb) { return Ask(Hex(cdb)); }
    Sense Status() const { return sim::SenseOf(m_reply); }

    /// Page 05h with bytes 2 (test write, write type), 3 (multi-session, track mode), 4 and 8 replaced.
    Sense SelectWriteParameters(uint8_t writeType, uint8_t trackMode, uint8_t blockType, uint8_t format = 0) {
        Bytes list = Ask("5A 00 05 00 00 00 00 01 00 00");
        // An 8-byte header precedes the page, so page byte 2 is at 10 and byte 8 at 16. The list
        // length 3Ch is 60, header included.
        list.at(10) = writeType;
        list.at(11) = trackMode;
        list.at(12) = blockType;
        list.at(16) = format;
        return Send("55 10 00 00 00 00 00 00 3C 00", list);
    }

    Sense Write(int32_t address, size_t count, const Bytes& data) {
        return Send(Fields().U16(0x2A00).U32(address).U8(0).U16(count).U8(0).Data(), data);
    }
    Sense Flush() { return Send("35 00 00 00 00 00 00 00 00 00"); }
    Sense Close(uint8_t function, uint8_t track = 0) {
        return Send({0x5B, 0, function, 0, 0, track, 0, 0, 0, 0});
    }

    Bytes Read(int32_t address, size_t count) {
        return Ask(Fields().U16(0x2800).U32(address).U8(0).U16(count).U8(0).Data());
    }
    Bytes ReadCd(int32_t address, uint8_t fields, uint8_t subChannel = 0, uint8_t type = 0) {
        return Ask(
            Fields().U8(0xBE).U8(type << 2).U32(address).U24(1).U8(fields).U8(subChannel).U8(0).Data());
    }

    Bytes DiscInformation() { return Ask("51 00 00 00 00 00 00 01 00 00"); }
    Bytes TrackInformation(uint8_t track) { return Ask({0x52, 1, 0, 0, 0, track, 0, 1, 0, 0}); }
    // Track FFh stands for the incomplete track; the cast lets a negative address come back
    // negative.
    int32_t NextWritable() { return static_cast<int32_t>(GetNumber(TrackInformation(0xFF), 12, 4)); }

    sim::Recorder m_drive;
    host::Reply m_reply;
};

// `offset + size` must lie within `bytes`, as `subspan` does not check it.
inline Bytes Slice(const Bytes& bytes, size_t offset, size_t size) {
    const auto part = std::span(bytes).subspan(offset, size);
    return {part.begin(), part.end()};
}

} // namespace tessaly::test
