// .IXB, .IXA and ISO images. An input is the size of the rest of the file, in six bytes, and its head.

#include "fuzz/fuzz_target.h"

#include "model/images/image_formats.h"
#include "model/images/split_record.h"
#include "model/session/block_converter.h"
#include "sim/scsi/fields.h"
#include "support/image_files.h"

namespace tessaly::test {
namespace {

// Six bytes count up to 2^48 - 1, so an input can claim a size far beyond 32 bits, and adding the
// head's own size still can't wrap a 64-bit number.
constexpr size_t kSizeFieldSize = 6;

// Ties references and copies nothing, so the result is valid only while the track lives.
// CheckRewritten compares tracks through it: a field left out here is a field whose loss in
// rewriting goes unnoticed.
auto FieldsOf(const TrackRecord& track) {
    return std::tie(track.control, track.kind, track.dataMode, track.start, track.length, track.session,
                    track.number, track.pregap, track.nextWritable, track.freeBlocks, track.packet,
                    track.lastRecorded, track.isrc);
}

void CheckRanges(const DiscImage& image, uint64_t fileSize) {
    const SourceRecord& source = image.source;
    INVARIANT(!source.tracks.empty() && source.tracks.size() == source.trackCount);
    INVARIANT(source.texts.empty() || source.texts.size() == source.tracks.size() + 1);
    INVARIANT(image.blockSize >= 2048 && image.blockSize <= 2448 && image.dataOffset <= fileSize);
    // The invariants above must come first: they rule out a division by zero and a subtraction
    // that wraps.
    uint64_t blocksLeft = (fileSize - image.dataOffset) / image.blockSize;
    for (const TrackRecord& track : source.tracks) {
        // Comparing before subtracting keeps the remainder from wrapping, whatever the lengths add
        // up to. With room for 600 blocks, two tracks of 300 recorded ones leave 300 and then 0,
        // and a further recorded block would fail.
        INVARIANT(RecordedBlocks(track) <= blocksLeft && GetBlockSizeByType(track.kind) != 0);
        blocksLeft -= RecordedBlocks(track);
    }
}

/// The kind and the size of a track's blocks are the file's word, and need not agree.
void CheckBlocks(const DiscImage& image, ByteView content) {
    const TrackRecord& track = image.source.tracks.front();
    const SourceFormat format{track.kind, image.blockSize};
    const ReadFormat wanted{.readForm = track.packet ? READFORM_COOKED : READFORM_RAW,
                            .mainSize = track.dataMode == 1 ? kDataBlockSize : kRawSectorSize};
    // A refused pair of formats is a sound outcome. Only an accepted one has to be carried out.
    if (FAILED(CheckConversion(format, wanted)))
        return;
    Bytes block = CopyOf(content);
    // Cuts the input or fills it up with zeros to one whole block, as the decoded block size
    // demands.
    block.resize(format.blockSize);
    Bytes output(wanted.BlockSize());
    BuildSector(format, block, wanted, static_cast<int32_t>(track.start), output);
}

/// An image written from this one reads the same, and is then written the same.
void CheckRewritten(const SourceRecord& source) {
    const Bytes tables = EncodeImageTables(source);
    DiscImage copy;
    // The tables are decoded without any blocks behind them, so the file size passed is one that
    // no track can exceed.
    INVARIANT(SUCCEEDED(DecodeImage(ImageFormat::Ixb, tables, UINT64_MAX, copy)));
    INVARIANT(copy.dataOffset == tables.size() && copy.source.mcn == source.mcn);
    INVARIANT(copy.source.splitAddress == source.splitAddress);
    INVARIANT(std::ranges::equal(copy.source.tracks, source.tracks, {}, FieldsOf, FieldsOf));
    INVARIANT(EncodeImageTables(copy.source) == tables);
}

/// The reader asks for more of the file for as long as it gets E_FILE_READ.
void CheckTables(const DiscImage& image, ByteView head, uint64_t fileSize) {
    INVARIANT(image.dataOffset <= head.Size());
    DiscImage again;
    // One byte less than the tables must ask for more, and exactly the tables must be enough. Any
    // other error here would end the reading of a sound image.
    INVARIANT(DecodeImage(ImageFormat::Ixb, head.Sub(0, image.dataOffset - 1), fileSize, again) ==
              E_FILE_READ);
    INVARIANT(DecodeImage(ImageFormat::Ixb, head.Sub(0, image.dataOffset), fileSize, again) == S_OK);
}

void Check(ByteView input) {
    ByteView head = input.Sub(kSizeFieldSize);
    // The field counts only what follows the head, so the file is never smaller than the bytes at
    // hand.
    const uint64_t fileSize = head.Size() + input.Be(0, kSizeFieldSize);
    ImageFormat format = {};
    if (FAILED(RecogniseImage(head, fileSize, format)))
        return;

    // All that is read of an ISO image lies far into it.
    Bytes volume;
    if (format == ImageFormat::Iso) {
        // The head moves behind kFirstPlace zeros, and is then cut at the claimed size so that no
        // byte lies beyond the end of the file. `volume` is declared outside the block because
        // `head` goes on pointing into it.
        volume = Joined({Bytes(ISOSplitRecord::kFirstPlace), CopyOf(head)});
        head = ByteView(volume).Sub(0, fileSize);
    }
    DiscImage image;
    const HRESULT result = DecodeImage(format, head, fileSize, image);
    // Stands before the result is looked at, since a failed decode must not have built lists out
    // of proportion to its input either.
    INVARIANT(image.source.tracks.size() <= head.Size() && image.source.texts.size() <= head.Size());
    if (FAILED(result))
        return;
    // Goes first: CheckBlocks takes the first track and allocates a block, and both rest on what
    // is established here.
    CheckRanges(image, fileSize);
    CheckBlocks(image, input);
    CheckRewritten(image.source);
    if (format == ImageFormat::Ixb)
        CheckTables(image, head, fileSize);
}

Bytes Seed(uint32_t restSize, const Bytes& head) {
    return sim::Fields().U16(0).U32(restSize).Append(head).Data();
}

std::vector<Bytes> Seeds() {
    // The second track starts at 450, behind 300 blocks and a pregap of 150. The seed claims 600 *
    // 2352 bytes, the two lengths without the pregap.
    const IxbFile cd{
        .mcn = "4012345678901",
        .textBlocks = 1,
        .languages = {kLanguageEnglish},
        .items = {{{0, 0, TITLE}, Hex("41 00")},
                  {{0, 0, GENRE}, Hex("00 18 42 00")},
                  {{0, 1, PERFORMER}, Hex("42 30 00 00")}},
        .tracks = {{.control = 4, .kind = BLOCKTYPE_MODE2_FORM1, .length = 300},
                   {.start = 450, .length = 300, .number = 2, .pregap = 150, .isrc = "DEABC2600001"}},
    };
    // The last recorded block is 63, so the seed claims 64 blocks although the track is 90 long.
    const IxbFile dvd{
        .discInfo = DISCINFO_DVDROM,
        .blockSize = 2048,
        .layerBreak = 32,
        .textBlocks = 0,
        .tracks = {{.control = 4, .kind = BLOCKTYPE_MODE1, .dataMode = 1, .length = 90, .lastRecorded = 63}},
    };
    const Bytes split = Joined({CopyOf(AsBytes("OISOV100")), Hex("20000000 01"), Bytes(19)});
    return {Seed(600 * 2352, cd.Tables()), Seed(64 * 2048, dvd.Tables()),
            Seed(800 * 2352, Slice(MakeIxa("02 00000200 00000600 00000A00", {}), 0, 32)),
            Seed(64 * 2048 - ISOSplitRecord::kSize, split)};
}

} // namespace

// The extern declaration in the header gives this constant external linkage. Without it, a const
// at namespace scope would be private to its file and kFuzzTargets could not refer to it.
const FuzzTarget kImageFilesTarget = {"image_files", Check, Seeds};

} // namespace tessaly::test
