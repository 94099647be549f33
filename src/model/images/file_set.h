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
/// and receives what the description claims even then. Only a description that names `base` as its first
/// part makes a set, and then only when it names every part as the writers do.
PartList ListParts(const std::string& base, uint32_t* count = nullptr);
std::vector<ImageSegment> ListSegments(const std::string& base);

/// Adds the entry of a finished part; false when its size and time cannot be read.
bool DescribePart(const std::string& path, std::vector<DescribedPart>& parts);
HRESULT WriteDescription(const std::string& base, std::span<const DescribedPart> parts);
/// Removes the description of a set at `base`, such as one that an earlier set left there. A file of that
/// name that does not name `base` as its first part is no description, and stays.
HRESULT DeleteStaleDescription(const std::string& base);

enum class SetTransfer { Copy, Move };

/// A move that fails puts back the parts it has moved.
HRESULT TransferSet(SetTransfer transfer, const PartList& parts, const std::string& newBase);
/// Deletes what exists of the parts, and the description and the segment file of `base`.
HRESULT DeleteSetFiles(const std::string& base, const PartList& parts);
/// The same for the parts that the description names, whether the set is complete or not. Nothing is
/// deleted when the description names a part otherwise than the writers do.
HRESULT DeleteDescribedSet(const std::string& base);

} // namespace tessaly
