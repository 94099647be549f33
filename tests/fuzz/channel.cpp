// The host's channel against a drive whose every answer comes from the input.

#include "fuzz/fuzz_target.h"

#include "host/channel.h"

namespace tessaly::test {
namespace {

using host::Status;

// Three values tell the bytes of a buffer apart: delivered by the drive, never touched since the
// call began, or cleared to 0 by the channel.
constexpr uint8_t kDelivered = 0xA5;
constexpr uint8_t kStale = 0xEE;

/// Each answer is a status, a count of bytes moved, and 18 bytes of sense data.
class ScriptedDrive final : public host::Transport {
public:
    // At most 3 answers of 23 bytes are used, so input past the first 69 bytes has no effect on
    // the drive.
    explicit ScriptedDrive(ByteView script) : m_script(script.Sub(0, kMostAnswers * kAnswerSize)) {}

    // A second open without a close in between fails, and it also raises the count that Execute
    // checks.
    bool Open() override { return ++opens == 1; }
    void Close() override { --opens; }
    uint32_t MaxTransfer() const override { return UINT16_MAX; }
    host::ScsiAddress Address() const override { return {}; }
    std::string Identity() const override { return {}; }

    host::Reply Execute(const host::Command& command) override {
        INVARIANT(opens == 1);
        ++commands;
        // This stays the reply once the script has run out.
        last = {.status = Status::Undelivered};
        if (const ByteView answer = m_script.Take(kAnswerSize); !answer.Empty()) {
            // The count comes straight from the input and may exceed the buffer, so the fill below
            // is limited to the buffer's size. The reply keeps the larger number for the channel
            // to deal with.
            last = {.status = static_cast<Status>(answer.Bits(0, 0, 2)), .transferred = answer.Be32(1)};
            StoreBytes(last.sense, 0, answer.Sub(5).Span());
        }
        if (command.direction == host::Direction::In)
            std::ranges::fill(command.data.first(std::min<size_t>(last.transferred, command.data.size())),
                              kDelivered);
        return last;
    }

    /// GOOD, or RECOVERED ERROR as a current error in fixed (70h) or descriptor (72h) format.
    bool DidTheCommand() const {
        const ByteView sense(last.sense);
        // The mask drops the top bit, which is not part of the response code. Deferred errors, 71h
        // and 73h, belong to an earlier command and do not count as success.
        const uint8_t code = sense.Bits(0, 0, 7);
        const bool recovered =
            (code == 0x70 && sense.Bits(2, 0, 4) == 1) || (code == 0x72 && sense.Bits(1, 0, 4) == 1);
        return last.status == Status::Good || (last.status == Status::CheckCondition && recovered);
    }

    int opens = 0;
    int commands = 0;
    host::Reply last;

private:
    // One byte of status, four of count and 18 of sense data.
    static constexpr size_t kAnswerSize = 23;
    /// The channel pauses before it asks a busy drive again, and longer each time.
    static constexpr size_t kMostAnswers = 3;

    Pieces m_script;
};

void CheckReceive(host::Channel& channel, const ScriptedDrive& drive, const host::Cdb& cdb, Bytes data) {
    const bool done = channel.Receive(cdb, data);
    // The drive keeps only its latest reply, so after repeated commands the last answer decides.
    INVARIANT(done == channel.Succeeded() && done == drive.DidTheCommand());
    if (!done)
        return;
    INVARIANT(channel.Transferred() <= data.size());
    // A short transfer is a success here, but the rest of the buffer has to be 0: neither stale
    // nor marked as delivered.
    for (size_t at = 0; at < data.size(); ++at)
        INVARIANT(data[at] == (at < channel.Transferred() ? kDelivered : 0));
}

void CheckSend(host::Channel& channel, const ScriptedDrive& drive, const host::Cdb& cdb, const Bytes& data) {
    const bool done = channel.Send(cdb, data);
    INVARIANT(done == channel.Succeeded());
    // Unlike a receive, a send fails when the drive took fewer bytes than it was offered.
    INVARIANT(done == (drive.DidTheCommand() && drive.last.transferred >= data.size()));
}

void Check(ByteView input) {
    Pieces pieces(input);
    // The first byte selects the call and its options, the second is the opcode and the third the
    // buffer length. All that follows is the drive's script.
    const ByteView call = pieces.Take(3);
    const host::Cdb cdb(host::Opcode{call.U8(1)});
    const Bytes data(call.U8(2), kStale);

    const auto drive = std::make_shared<ScriptedDrive>(pieces.Rest());
    host::Channel channel(drive);
    if (call.Bit(0, 2))
        channel.NoteWorkInProgress();
    const auto onProgress = [](int32_t progress) { INVARIANT(progress >= 0 && progress <= UINT16_MAX); };
    switch (call.Bits(0, 0, 2)) {
    case 0:
        CheckReceive(channel, *drive, cdb, data);
        break;
    case 1:
        CheckSend(channel, *drive, cdb, data);
        break;
    default:
        // Selector 2 waits for readiness and 3 for the medium, as bit 0 is the lower bit of the
        // selector.
        const bool ready = call.Bit(0, 0) ? channel.AwaitMedium(1) : channel.AwaitReady(1, onProgress);
        INVARIANT(ready == drive->DidTheCommand());
    }
    // Whatever the outcome, the channel must have closed the drive and sent it at least one
    // command.
    INVARIANT(drive->opens == 0 && drive->commands > 0);
}

// A good answer moves 16 bytes. The first seed offers 32, which tests the cleared rest; the second
// sends exactly 16; the last sends 32, so its send has to fail. The formatting answer carries a
// progress of 8000h, halfway through.
std::vector<Bytes> Seeds() {
    const std::string good = "00 00000010 000000000000000000000000000000000000";
    const std::string attention = "01 00000000 70 00 06 00000000 0A 00000000 28 00 00 000000";
    const std::string formatting = "01 00000000 70 00 02 00000000 0A 00000000 04 04 00 808000";
    const std::string bufferFull = "01 00000000 70 00 02 00000000 0A 00000000 04 08 00 000000";
    return {Hex("00 51 20" + attention + good), Hex("01 2A 10" + bufferFull + good),
            Hex("02 00 00" + formatting + good), Hex("05 0A 20" + good + good)};
}

} // namespace

const FuzzTarget kChannelTarget = {"channel", Check, Seeds};

} // namespace tessaly::test
