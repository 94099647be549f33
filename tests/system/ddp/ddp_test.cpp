/*
 * Writes a DVD image to a temporary folder, sets up a mastering job from `param`, sends it to a
 * simulated tape and reads that tape back as labelled files. `Init` hands over the image and
 * `param`, so changes to either come before it, and `ToTape` or `ToFolder` follow it. `Master`
 * runs that order and throws on a failure, then passes the tape's blocks to `ReadVolume`.
 */
#include "system/ddp/ddp_test.h"

namespace tessaly::test {

Bytes LabelledFile::Data() const {
    Bytes data;
    for (const sim::TapeBlock& block : blocks)
        data.insert(data.end(), block.begin(), block.end());
    return data;
}

std::vector<LabelledFile> ReadVolume(const Blocks& tape) {
    // Block 0, the volume label, is skipped without a check.
    size_t at = 1;
    const auto take = [&](size_t size) {
        if (tape.at(at).size() != size)
            throw std::runtime_error("block " + std::to_string(at) + " is not the label or mark expected");
        return Text(tape[at++]);
    };
    std::vector<LabelledFile> files;
    // An empty block is a tape mark. Each file ends with one, so a second in a row ends the
    // volume.
    while (!tape.at(at).empty()) {
        LabelledFile file{.hdr1 = take(80), .hdr2 = take(80)};
        take(0);
        while (!tape.at(at).empty())
            file.blocks.push_back(tape[at++]);
        take(0);
        file.eof1 = take(80);
        file.eof2 = take(80);
        take(0);
        files.push_back(file);
    }
    EXPECT_EQ(at + 1, tape.size()) << "the tape goes on behind its volume";
    return files;
}

Bytes DvdVideoImageOf(size_t sectors) {
    const auto volume = [](size_t padding) {
        return sim::WriteIsoImage({DvdVideoFolder(), {"PADDING", {{"PADDING.BIN", Noise(padding)}}}});
    };
    // `sectors` must cover at least the volume with an empty padding file, or this unsigned
    // subtraction wraps.
    const Bytes image = volume(sectors * 2048 - volume(0).size());
    if (image.size() != sectors * 2048)
        throw std::runtime_error("the padding does not give a volume of that size");
    return image;
}

DdpTest::DdpTest() {
    SetDdpParamDefaults(param);
}

void DdpTest::UseCopyManagement(uint8_t headerVersion) {
    param.needCss = 1;
    param.headerVersion = headerVersion;
}

void DdpTest::UseTwoLayers(int32_t trackPath, int32_t currentLayer) {
    param.layerCount = 2;
    // The split point counts units of 16 sectors: 4 * 16 = 64.
    param.dvd9SplitPoint = 4;
    param.trackPath = trackPath;
    param.currentLayer = currentLayer;
}

void DdpTest::UseTransferLimit(uint32_t bytes, sim::ShortBlocks shortBlocks) {
    sim::UnitOptions options = sim::TapeUnitOptions();
    options.maxTransfer = bytes;
    // Replaces the whole rig, so a tape loaded or a fault set earlier is gone.
    rig.emplace(library, options, shortBlocks);
}

HRESULT DdpTest::Init() {
    return output->Init(folder.Write("video.iso", image).c_str(), &param);
}

HRESULT DdpTest::ToTape(uint32_t flags, std::optional<uint32_t> cancelFrom) {
    progress.emplace();
    if (cancelFrom)
        progress->CancelFrom(*cancelFrom);
    const HRESULT result = output->OutputToDLT(rig->Agent<IQVDevice_SeqAccess>(), &*progress, flags, 0);
    EXPECT_TRUE(rig->IsIdle());
    EXPECT_FALSE(Drive().IsLocked());
    // One reference is the record's own; more would mean the job still holds the sink.
    EXPECT_EQ(progress->References(), 1u);
    return result;
}

std::vector<LabelledFile> DdpTest::Master() {
    Require(Init());
    Require(ToTape());
    return ReadVolume(Drive().Tape().blocks);
}

HRESULT DdpTest::ToFolder(IKdvdProgress* sink) {
    return As<IQVDLT_Output2>(output)->OutputToFolder(folder.Path("").c_str(), sink, 0, 0);
}

} // namespace tessaly::test
