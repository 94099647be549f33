/*
 * Runs the audio diagnostic on a simulated audio CD, where it must save the track as a WAV file,
 * and on a data disc, which it must refuse.
 */
#include "coclasses/burn_com.h"
#include "runtime/component_loader.h"
#include "support/callbacks.h"
#include "support/rig.h"
#include "support/wav_file.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

// No selection bit reaches this diagnostic, so it is linked in; the disc manager comes from the DLL.
TEST(AudioDiagnostic, SavesTheSamplesOrSaysWhyNot) {
    const std::string path = "c:\\wav_01.wav";
    // 301 blocks of 2352 bytes make the 707952 bytes in the log.
    const Bytes samples = Noise(301 * 2352);
    const Library library;
    BindComponentLoaders(BinFolder());
    Rig rig(library, sim::MakeCd({.tracks = {{.content = samples}}}));
    TextLog log;
    EXPECT_EQ(COVXBurnCom::TestAudioCDManager(rig.agent, 0, 0, &log), S_OK);
    EXPECT_EQ(log.text, "=========== Test CXAudioCDManager ==============\nTotal audio track = 1\n"
                        "    Track:#1, 707952 bytes, 301 blocks\n    Ok to save track #01\n");
    // The diagnostic is handed no path, so the test has to know where it writes, and deletes the
    // file afterwards.
    EXPECT_TRUE(SameBytes(LoadFile(path), MakeWav(samples)));
    std::filesystem::remove(path);
    EXPECT_TRUE(rig.IsIdle());

    Rig data(library, sim::DataDisc(sim::MediumKind::CdRom, Noise(2048), sim::Closure::Finalized, 300));
    EXPECT_EQ(COVXBurnCom::TestAudioCDManager(data.agent, 0, 0, &log), E_WRONG_MEDIA);
    // The log is the one used above, so only its end is checked.
    EXPECT_THAT(log.text, testing::EndsWith("Not a valid audio cd\n"));
}

} // namespace
} // namespace tessaly::test
