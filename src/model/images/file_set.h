#pragma once

// An image on disk: the base file, further parts "<base>.001" and so on with their description
// "<base>.000", and the optional segment file "<base>.adp".

#include "model/images/set_description.h"
#include "tessaly/results.h"

namespace tessaly {

struct MultiFilePart {
    std::string name; ///< with its folder
    uint64_t size = 0;
    uint64_t start = 0; ///< within the set
};

using PartList = std::vector<MultiFilePart>;

std::string PartPath(const std::string& base, size_t index);
std::string DescriptionPath(const std::string& base);
std::string SegmentPath(const std::string& base);
std::string FileNameOf(std::string_view path);

/// The parts of a complete set, or the one part of a plain file; none otherwise. `count` is optional
/// and receives what the description claims even then.
PartList ListParts(const std::string& base, uint32_t* count = nullptr);
std::vector<ImageSegment> ListSegments(const std::string& base);

/// Adds the entry of a finished part; false when its size and time cannot be read.
bool DescribePart(const std::string& path, std::vector<DescribedPart>& parts);
HRESULT WriteDescription(const std::string& base, std::span<const DescribedPart> parts);
/// Removes the description that an earlier set left at `base`, which would make a plain file there
/// unreadable. A file of that name with other content stays.
HRESULT DeleteStaleDescription(const std::string& base);

enum class SetTransfer { Copy, Move };

/// A move that fails puts back the parts it has moved.
HRESULT TransferSet(SetTransfer transfer, const PartList& parts, const std::string& newBase);
/// Deletes what exists of the parts, and the description and the segment file of `base`.
HRESULT DeleteSetFiles(const std::string& base, const PartList& parts);
/// The same for the parts that the description names, whether the set is complete or not.
HRESULT DeleteDescribedSet(const std::string& base);

} // namespace tessaly
