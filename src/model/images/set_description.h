#pragma once

// The two INI files beside an image: the description of its parts and the list of its segments.

#include "runtime/bytes.h"

#include <vector>

namespace tessaly {

struct DescribedPart {
    std::string name;
    /// In decimal digits. It is compared as text, so "007" is not the size of a 7-byte file.
    std::string size;
    /// The last-write time as a FILETIME. It is written, but never read or checked.
    uint64_t written = 0;
};

struct SetDescription {
    /// What the file claims; `parts` has fewer when a name is missing.
    uint32_t totalFiles = 0;
    /// Includes part 0 even when the file claims no parts.
    std::vector<DescribedPart> parts;
};

SetDescription DecodeSetDescription(ByteView file);
/// A part with an empty `size` is still being written and gets its name only.
std::string EncodeSetDescription(std::span<const DescribedPart> parts);

/// Whether `name` can only mean one file in a given folder: it has no folder, drive, stream or
/// wildcard, and is no device.
bool IsPlainFileName(std::wstring_view name);

struct ImageSegment {
    uint32_t startLba;
    uint32_t endLba;
    uint32_t adpTy;
};

/// The segments up to the first incomplete one.
std::vector<ImageSegment> DecodeSegmentFile(ByteView file);

} // namespace tessaly
