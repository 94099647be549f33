// The description of an image's parts, and the list of its segments.

#include "fuzz/fuzz_target.h"

#include "model/images/set_description.h"

namespace tessaly::test {
namespace {

// Tells whether a name is plain, and for a plain one proves that it stays in the folder: a name
// like "../a" would end up with another parent.
bool HasPlainName(const DescribedPart& part) {
    const ConstByteSpan bytes = AsBytes(part.name);
    const std::wstring name(bytes.begin(), bytes.end());
    if (!IsPlainFileName(name))
        return false;
    const std::filesystem::path folder = "/images";
    INVARIANT((folder / part.name).lexically_normal().parent_path() == folder);
    return true;
}

// Each size becomes the length of its old text, so "4096" turns into "4". It is then a decimal
// number whatever the file had there. The parts are taken by value, so the caller's stay
// unchanged.
void CheckRewritten(std::vector<DescribedPart> parts) {
    for (DescribedPart& part : parts)
        part.size = std::to_string(part.size.size());
    const SetDescription copy = DecodeSetDescription(AsBytes(EncodeSetDescription(parts)));
    INVARIANT(copy.totalFiles == parts.size());
    INVARIANT(std::ranges::equal(copy.parts, parts, [](const auto& left, const auto& right) {
        return left.name == right.name && left.size == right.size;
    }));
}

void Check(ByteView file) {
    const auto lines = static_cast<size_t>(std::ranges::count(file.Span(), '\n'));
    const SetDescription description = DecodeSetDescription(file);
    // A large TOTALFILE alone must not produce parts: there can be no more of them than line
    // breaks in the file.
    INVARIANT(description.parts.size() <= std::min<size_t>(std::max(description.totalFiles, 1u), lines));
    // One name that is not plain rules out the rewriting of the whole set.
    if (std::ranges::all_of(description.parts, HasPlainName))
        CheckRewritten(description.parts);

    // A segment takes four lines, its heading and three values. The last seed has six lines and
    // one segment.
    INVARIANT(DecodeSegmentFile(file).size() * 4 <= lines);
}

std::vector<Bytes> Seeds() {
    return {CopyOf(AsBytes(
                "[OrvaneMultipleFile]\r\nTOTALFILE=2\r\nFILE_000_NAME=disc.ixb\r\nFILE_000_SIZE=4096\r\n"
                "FILE_001_NAME=\" disc.ixb.001\"\r\nfile_001_size = 7\r\n")),
            CopyOf(AsBytes("[OrvaneMultipleFile]\nTOTALFILE=1\nFILE_000_NAME=COM0.iso\n")),
            CopyOf(AsBytes("[OrvaneADPTYSegmentFile]\nTOTALSEGMENT=1\n"
                           "[SEGMENT_000]\nSTARTLBA=16\nENDLBA=47\nADP_TY=1\n"))};
}

} // namespace

const FuzzTarget kSetDescriptionsTarget = {"set_descriptions", Check, Seeds};

} // namespace tessaly::test
