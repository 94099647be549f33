/*
 * Runs command blocks on a simulated drive and gathers the data it returns, as seeds for the
 * decoders of such replies. The discs are built anew for each call, because every one is moved
 * into a recorder of its own, which is opened before the first command. They range from written
 * and appendable to blank and formatted, so that one command yields replies of different shapes.
 */
#include "fuzz/fuzz_target.h"

#include "sim/recorder/recorder.h"

#include <set>

namespace tessaly::test {
namespace {

using sim::MediumKind;

std::vector<sim::Medium> Discs() {
    const Bytes block = Noise(2048);
    const sim::CdContent cd{
        .tracks = {{.isrc = "DEABC2600001", .length = 300},
                   {.pregap = 150, .length = 300},
                   {.format = sim::SectorFormat::Mode1, .content = block, .session = 2, .length = 300}},
        .mcn = "4012345678901",
        .cdTextPacks =
            sim::MakeCdText({{0x80, {"Album", "The first track", "Two"}}, {0x81, {"Band", "", "B"}}}),
    };
    std::vector<sim::Medium> discs = {sim::MakeCd(cd, MediumKind::CdR, sim::Closure::Appendable),
                                      sim::PacketCd(block), sim::DataDisc(MediumKind::DvdRomDl, block)};
    for (const MediumKind kind :
         {MediumKind::CdR, MediumKind::DvdRDlLayerJump, MediumKind::DvdRwSequential, MediumKind::DvdRam,
          MediumKind::DvdPlusRDl, MediumKind::DvdPlusRw, MediumKind::BdR, MediumKind::HdDvdRDl})
        discs.push_back(sim::BlankDisc(kind));
    discs.push_back(sim::FormattedDisc(MediumKind::BdReDl));
    return discs;
}

} // namespace

std::vector<Bytes> RecorderReplies(std::initializer_list<std::string_view> commands) {
    constexpr size_t kLongestSeed = 512;
    // A set drops the replies that several discs have in common.
    std::set<Bytes> replies;
    for (sim::Medium& disc : Discs()) {
        sim::Recorder drive(std::move(disc));
        drive.Open();
        for (const std::string_view command : commands) {
            Bytes data(drive.MaxTransfer());
            const host::Reply reply = drive.Execute({Hex(command), host::Direction::In, data});
            // Failed commands add nothing. A reply is cut to what was transferred, then to 512
            // bytes.
            if (reply.status == host::Status::Good)
                replies.insert(CopyOf(ByteView(data).Sub(0, reply.transferred).Sub(0, kLongestSeed)));
        }
    }
    return {replies.begin(), replies.end()};
}

} // namespace tessaly::test
