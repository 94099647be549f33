#pragma once

#include "sim/tape/tape_drive.h"
#include "support/callbacks.h"
#include "support/dvd_video.h"
#include "support/image_files.h"
#include "support/rig.h"
#include "tessaly/diagnostics.h"
#include "tessaly/dlt_output.h"
#include "tessaly/flags.h"

#include <gmock/gmock.h>

namespace tessaly::test {

using TapeRig = RigOf<sim::TapeDrive>;
using Blocks = std::vector<sim::TapeBlock>;

inline constexpr uint32_t kVerify = BURNPARAM_DLT_VERIFYAFTERWRITE;

inline std::string Text(std::span<const uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

/// One labelled file of a tape.
struct LabelledFile {
    std::string hdr1, hdr2, eof1, eof2;
    Blocks blocks;

    Bytes Data() const;
};

/// The files between VOL1 and the closing pair of marks; throws when the tape is not built that way.
std::vector<LabelledFile> ReadVolume(const Blocks& tape);

/// The small DVD-Video volume, grown to `sectors` by a folder of padding behind it.
Bytes DvdVideoImageOf(size_t sectors);

/// A job for the small DVD-Video image, and a tape drive. Change `param` and `image`, then call `Init`.
class DdpTest : public testing::Test {
protected:
    DdpTest();

    void UseCopyManagement(uint8_t headerVersion = DDP_HEADER_210);
    /// With the layer break at sector 64.
    void UseTwoLayers(int32_t trackPath, int32_t currentLayer);
    void UseTransferLimit(uint32_t bytes, sim::ShortBlocks shortBlocks = sim::ShortBlocks::Silent);

    HRESULT Init();
    /// Starts with a new `progress`, and checks that the drive is handed back closed and unlocked.
    HRESULT ToTape(uint32_t flags = kVerify, std::optional<uint32_t> cancelFrom = {});
    /// Sets the job up, and writes and verifies it; throws when that fails.
    std::vector<LabelledFile> Master();
    HRESULT ToFolder(IKdvdProgress* sink = nullptr);

    sim::TapeDrive& Drive() { return *rig->drive; }

    TempFolder folder;
    Library library;
    ComPtr<IQVDLT_Output> output = library.Create<IQVDLT_Output>(CLSID_OVXDLTOutput);
    std::optional<TapeRig> rig{library};
    std::optional<ProgressRecord> progress;
    DDPPARAM param;
    Bytes image = DvdVideoImage();
};

} // namespace tessaly::test
