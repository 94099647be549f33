/*
 * Turns a base path into the files of an image, and lists, copies, moves or deletes them together.
 * The description is loaded from disk again on each call, so no state is kept in between. It is
 * followed only when its names are those that PartPath gives, which keeps a foreign file from
 * being taken for part of a set. TransferSet checks the new names before it touches a file, and a
 * set of several parts has its description written twice: before the first part and after the
 * last.
 */
#include "model/images/file_set.h"

#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/win32_file.h"

namespace tessaly {
namespace {

constexpr uint64_t kLargestIniFile = 16 << 20;

/// Empty for a file that is missing, unreadable or absurdly large.
std::vector<uint8_t> LoadIniFile(const std::string& path) {
    CXWin32File file;
    if (FAILED(file.OpenRead(path)) || file.Size() > kLargestIniFile)
        return {};
    std::vector<uint8_t> bytes(file.Size());
    // Drops the tail that a short read left unfilled, so that the decoder sees only bytes of the
    // file.
    bytes.resize(file.Read(bytes));
    return bytes;
}

SetDescription LoadDescription(const std::string& base) {
    return DecodeSetDescription(LoadIniFile(DescriptionPath(base)));
}

bool NamesOneFile(const std::string& path) {
    return PathFits(path.size()) && IsPlainFileName(WidePath(FileNameOf(path)));
}

/// Whether the part has the name that the writers give part `index` of the set at `base`.
bool HasOwnName(const DescribedPart& part, const std::string& base, size_t index) {
    // Compares whole names without regard to case, as Windows does for files. With the base
    // "D:\a.iso", part 1 must be called "a.iso.001"; a name with a folder in it cannot match.
    return CompareStringOrdinal(WidePath(part.name).c_str(), -1,
                                WidePath(FileNameOf(PartPath(base, index))).c_str(), -1, TRUE) == CSTR_EQUAL;
}

/// Whether the description makes `base` a set: it names `base` as its first part. Any other is no
/// description.
bool DescribesSet(const SetDescription& description, const std::string& base) {
    return !description.parts.empty() && HasOwnName(description.parts.front(), base, 0);
}

/// Whether the description names all the parts, each as the writers do, so that it leads to no other file.
bool IsUsable(const SetDescription& description, const std::string& base) {
    // A claim of 0 files still demands one part. Two names for a claim of 3 are refused, while
    // names beyond the claim pass here and are checked below like the others.
    if (description.parts.size() < std::max(description.totalFiles, 1u))
        return false;
    for (size_t index = 0; index < description.parts.size(); ++index) {
        if (!HasOwnName(description.parts[index], base, index) || !PathFits(PartPath(base, index).size()))
            return false;
    }
    return true;
}

bool AppendPart(const std::string& path, PartList& parts) {
    uint64_t size = 0;
    if (!FileExists(path) || !GetFileSizeByPath(path, &size))
        return false;
    // Parts lie end to end: sizes of 100, 50 and 70 bytes give starts of 0, 100 and 150.
    parts.push_back({path, size, parts.empty() ? 0 : parts.back().start + parts.back().size});
    return true;
}

HRESULT DeleteIfPresent(const std::string& path) {
    // A missing file counts as deleted, so a deletion that stopped halfway can be repeated.
    return FileExists(path) ? Record(DeletePath(path)) : S_OK;
}

HRESULT TransferFile(SetTransfer transfer, const std::string& source, const std::string& target) {
    return Record(transfer == SetTransfer::Move ? MovePath(source, target) : CopyPath(source, target));
}

/// Refuses a new name under which the set cannot be stored, or would overwrite a file of its own.
HRESULT CheckTargets(const PartList& parts, const std::string& newBase) {
    const std::string& base = parts.front().name;
    // Both names are reserved even if no such file exists: a lone "a.iso" cannot become
    // "a.iso.000", where its own description would be looked for.
    std::vector<std::string> sources = {DescriptionPath(base), SegmentPath(base)};
    std::vector<std::string> targets;
    for (const MultiFilePart& part : parts) {
        sources.push_back(part.name);
        // The number of targets so far is the index of this part, which is why the segment file
        // may join them only after the loop.
        targets.push_back(PartPath(newBase, targets.size()));
    }
    if (FileExists(SegmentPath(base)))
        targets.push_back(SegmentPath(newBase));
    for (const std::string& target : targets) {
        const auto isTarget = [&target](const std::string& source) { return IsSamePath(source, target); };
        // A folder in the way is refused, but a file that already has the target's name is not,
        // unless it belongs to the set itself.
        if (!NamesOneFile(target) || FolderExists(target) || std::ranges::any_of(sources, isTarget))
            return Fail(E_INVALIDARG);
    }
    return S_OK;
}

HRESULT TransferParts(SetTransfer transfer, const PartList& parts, const std::string& newBase) {
    if (const std::string folder = FolderOf(newBase); !folder.empty() && !FolderExists(folder))
        RETURN_IF_FAILED(CreateFolderTree(folder));
    std::vector<DescribedPart> described;
    for (size_t index = 0; index < parts.size(); ++index)
        described.push_back({FileNameOf(PartPath(newBase, index))});
    // Names without sizes keep an unfinished copy from passing for a smaller, complete set.
    RETURN_IF_FAILED(WriteDescription(newBase, described));
    // DescribePart appends, so the bare names must go first or each part would be listed twice.
    described.clear();

    size_t done = 0;
    // Runs on each return before Dismiss. If the third part of a move fails, `done` is 2 and the
    // first two go back to their old names. A failed copy keeps what it has written, with the
    // description that has no sizes.
    ScopeExit moveBack([&] {
        if (transfer != SetTransfer::Move)
            return;
        for (size_t index = 0; index < done; ++index)
            MovePath(PartPath(newBase, index), parts[index].name);
        DeletePath(DescriptionPath(newBase));
    });
    for (const MultiFilePart& part : parts) {
        const std::string target = PartPath(newBase, done);
        RETURN_IF_FAILED(TransferFile(transfer, part.name, target));
        // Counted before the part is described, so that a failure there moves this part back too.
        ++done;
        if (!DescribePart(target, described))
            return Fail(E_FILE_READ);
    }
    // From here on ListParts can accept the set, as the sizes are now recorded. The parts are
    // still moved back if this write fails.
    RETURN_IF_FAILED(WriteDescription(newBase, described));
    moveBack.Dismiss();
    return S_OK;
}

} // namespace

std::string PartPath(const std::string& base, size_t index) {
    // Three digits are the minimum, not a limit: index 1 gives ".001" and 1000 gives ".1000".
    // Index 0 has no suffix, which leaves ".000" free for the description.
    return index == 0 ? base : Format("%s.%03d", base.c_str(), static_cast<int>(index));
}

std::string DescriptionPath(const std::string& base) {
    return Format("%s.000", base.c_str());
}

std::string SegmentPath(const std::string& base) {
    return Format("%s.adp", base.c_str());
}

std::string FileNameOf(std::string_view path) {
    return std::string(path.substr(FolderOf(path).size()));
}

PartList ListParts(const std::string& base, uint32_t* count) {
    SetOptional(count, 0);
    PartList parts;
    if (!NamesOneFile(base))
        return {};
    const SetDescription description = LoadDescription(base);
    if (!DescribesSet(description, base)) {
        // Without a description the base is a plain file: one part if it exists, else an empty
        // list and a count of 0.
        SetOptional(count, AppendPart(base, parts) ? 1 : 0);
        return parts;
    }
    SetOptional(count, description.totalFiles);
    if (!IsUsable(description, base))
        return {};
    for (const DescribedPart& part : description.parts) {
        // Sizes are compared as text, so a description with names alone fails here. The recorded
        // time is not compared. One missing or changed part empties the whole list.
        if (!AppendPart(FolderOf(base) + part.name, parts) || std::to_string(parts.back().size) != part.size)
            return {};
    }
    return parts;
}

std::vector<ImageSegment> ListSegments(const std::string& base) {
    return DecodeSegmentFile(LoadIniFile(SegmentPath(base)));
}

bool DescribePart(const std::string& path, std::vector<DescribedPart>& parts) {
    uint64_t size = 0;
    FILETIME written = {};
    if (!GetFileSizeByPath(path, &size, &written))
        return false;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 bits is
    // undefined.
    parts.push_back({FileNameOf(path), std::to_string(size),
                     uint64_t{written.dwHighDateTime} << 32 | written.dwLowDateTime});
    return true;
}

HRESULT WriteDescription(const std::string& base, std::span<const DescribedPart> parts) {
    CXWin32File file;
    // The chain stops at the first failure, so Commit is reached only after the whole text has
    // been written.
    if (FAILED(file.Create(DescriptionPath(base))) ||
        FAILED(file.Write(AsBytes(EncodeSetDescription(parts)))) || FAILED(file.Commit(E_FILE_WRITE)))
        return Fail(E_FILE_WRITE);
    return S_OK;
}

HRESULT DeleteStaleDescription(const std::string& base) {
    return DescribesSet(LoadDescription(base), base) ? DeleteIfPresent(DescriptionPath(base)) : S_OK;
}

HRESULT TransferSet(SetTransfer transfer, const PartList& parts, const std::string& newBase) {
    // The list must not be empty: its first part is the base of the old set.
    const std::string& base = parts.front().name;
    if (IsSamePath(base, newBase))
        return S_OK;
    RETURN_IF_FAILED(CheckTargets(parts, newBase));
    if (parts.size() == 1) {
        RETURN_IF_FAILED(TransferFile(transfer, base, newBase));
        // A description left at the new name by an earlier set would make ListParts take this file
        // for the first part of that set. It goes only after the transfer has succeeded.
        RETURN_IF_FAILED(DeleteStaleDescription(newBase));
    } else {
        RETURN_IF_FAILED(TransferParts(transfer, parts, newBase));
    }
    if (transfer == SetTransfer::Move)
        RETURN_IF_FAILED(DeleteStaleDescription(base));
    return FileExists(SegmentPath(base)) ? TransferFile(transfer, SegmentPath(base), SegmentPath(newBase))
                                         : S_OK;
}

HRESULT DeleteSetFiles(const std::string& base, const PartList& parts) {
    // The parts go before the description. If one cannot be deleted, the names are still on disk
    // and DeleteDescribedSet can be called again.
    for (const MultiFilePart& part : parts)
        RETURN_IF_FAILED(DeleteIfPresent(part.name));
    RETURN_IF_FAILED(DeleteStaleDescription(base));
    return DeleteIfPresent(SegmentPath(base));
}

HRESULT DeleteDescribedSet(const std::string& base) {
    if (!NamesOneFile(base))
        return Fail(E_INVALIDARG);
    const SetDescription description = LoadDescription(base);
    if (!DescribesSet(description, base))
        return DeleteSetFiles(base, {{base}});
    if (!IsUsable(description, base))
        return Fail(E_FILE_OPEN);
    PartList parts;
    // Sizes stay 0 and existence is not checked, because deletion uses the names alone and passes
    // over missing files.
    for (const DescribedPart& part : description.parts)
        parts.push_back({FolderOf(base) + part.name});
    return DeleteSetFiles(base, parts);
}

} // namespace tessaly
