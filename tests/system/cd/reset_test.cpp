// A drive that is reset in the middle of a burn forgets its write parameters and, until a flush has ended,
// the blocks in its cache. The burn must then fail, or leave the disc exactly as asked.

#include "system/cd/cd_fixture.h"

#include "host/drive_object.h"
#include "support/resets.h"

namespace tessaly::test {
namespace {

constexpr uint32_t kBlocks = 40;

/// A host's own device object, which does not hear when a job takes the drive.
class ForgetfulDevice final : public host::DriveObject {
public:
    ForgetfulDevice(const ComPtr<XOVIBurnFactory>& burner, const Rig& rig) : DriveObject(rig.drive, "R:") {
        Require(As<XOVIDeviceMgr>(burner)->CreateDeviceAgent(this, &agent));
        Require(agent ? S_OK : E_POINTER);
    }
    ~ForgetfulDevice() override { agent->Release(); }

    HRESULT Ex_SetFakeMediaRemoval() override { return S_OK; }

    IQVDeviceBase* agent = nullptr;
};

/// How often a clean burn sends that command.
size_t CountIn(Mode mode, uint32_t flags, Opcode opcode) {
    CdBench bench(mode);
    bench.AddSource(BLOCKTYPE_MODE1, kBlocks);
    Require(bench.Burn(flags));
    return bench.Drive().Count(opcode);
}

TEST(CdReset, DuringAnyFlushFailsTheBurnOrLeavesTheDiscAsAsked) {
    for (const Mode mode : kMainModes) {
        const size_t flushes = CountIn(mode, 0, Opcode::SynchronizeCache);
        ASSERT_GT(flushes, 0u);
        // A drive may write the cached blocks at once, or take its time and lose them to the reset.
        for (const bool flushTakesTime : {false, true}) {
            for (size_t flush = 1; flush <= flushes; ++flush) {
                SCOPED_TRACE(testing::Message()
                             << NameOf(mode) << " flush " << flush << (flushTakesTime ? " taking time" : ""));
                CdBench bench(mode, sim::BlankDisc(CdR), {.flushTakesTime = flushTakesTime});
                bench.AddSource(BLOCKTYPE_MODE1, kBlocks);
                ResetDuringFlush(bench.Drive(), flush);
                // A flush that is not immediate has ended when the drive answers it.
                if (SUCCEEDED(bench.Burn())) {
                    EXPECT_TRUE(bench.HoldsSession());
                }
                EXPECT_TRUE(bench.IsHandedBack());
            }
        }
    }
}

TEST(CdReset, ThatAReadMeetsFailsTheBurnOrLeavesTheDiscAsAsked) {
    const Opcode reads[] = {Opcode::ReadTrackInformation, Opcode::ReadDiscInformation, Opcode::ModeSense10,
                            Opcode::TestUnitReady};
    for (const uint32_t flags : {0u, uint32_t{BURNPARAM_TESTWRITE}}) {
        for (const Opcode read : reads) {
            const size_t count = CountIn(Mode::Tao, flags, read);
            for (size_t nth = 1; nth <= count; ++nth) {
                SCOPED_TRACE(testing::Message() << "flags " << flags << ", reset before command "
                                                << static_cast<int>(read) << " number " << nth);
                CdBench bench(Mode::Tao);
                bench.AddSource(BLOCKTYPE_MODE1, kBlocks);
                ResetBefore(bench.Drive(), read, nth);
                const HRESULT result = bench.Burn(flags);
                if (flags & BURNPARAM_TESTWRITE) {
                    EXPECT_TRUE(bench.Disc().IsBlank()) << "a test recorded";
                } else if (SUCCEEDED(result)) {
                    EXPECT_TRUE(bench.HoldsSession());
                    EXPECT_FALSE(bench.Disc().finalized) << "the session was to leave the disc open";
                }
                EXPECT_TRUE(bench.IsHandedBack());
            }
        }
    }
}

TEST(CdReset, AFailedCloseIsNotSentAgain) {
    const struct {
        size_t close;
        HRESULT result;
    } rows[] = {{1, E_CLOSE_TRACK_FAILED}, {2, E_CLOSE_SESSION_FAILED}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.close);
        CdBench bench(Mode::Tao);
        bench.AddSource(BLOCKTYPE_MODE1, kBlocks);
        const ForgetfulDevice device(bench.factory, bench.rig);
        ResetBefore(bench.Drive(), Opcode::CloseTrackSession, row.close);
        EXPECT_EQ(bench.factory->Burn(bench.session, device.agent, &bench.progress, 0, 0), row.result);
        EXPECT_EQ(bench.Drive().Count(Opcode::CloseTrackSession), row.close);
        EXPECT_FALSE(bench.Disc().finalized);
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

} // namespace
} // namespace tessaly::test
