#pragma once

#include <cstdint>
#include <span>

namespace tessaly::sim {

/// `Dl` stands for two layers.
enum class MediumKind {
    CdRom,
    CdR,
    CdRw,
    DvdRom,
    DvdRomDl,
    DvdR,
    DvdRDl,
    DvdRDlLayerJump,
    DvdRwSequential, ///< FORMAT UNIT turns it into `DvdRwRestricted`, and BLANK turns that back
    DvdRwRestricted,
    DvdRwDl,
    DvdRam,
    DvdPlusR,
    DvdPlusRDl,
    DvdPlusRw,
    DvdPlusRwDl,
    BdRom,
    BdR,
    BdRDl,
    BdRe,
    BdReDl,
    HdDvdRom,
    HdDvdR,
    HdDvdRDl,
    HdDvdRw,
    HdDvdRwDl,
    HdDvdRam,
};

enum class Family { Cd, Dvd, Bd, HdDvd };

/// The recording models of MMC.
enum class Model {
    ReadOnly,
    Cd,                  ///< track-at-once, session-at-once or raw, as the write parameters say
    DvdMinus,            ///< incremental or disc-at-once, as the write parameters say
    Sequential,          ///< track after track; the write parameters play no part
    RestrictedOverwrite, ///< whole ECC blocks, within or right behind what is formatted
    BackgroundFormat,    ///< any block, once formatting has begun
    RandomAccess,        ///< any block of a formatted medium
};

struct MediumType {
    MediumKind kind;
    Family family;
    Model model;
    uint16_t profile;
    /// The disc category of the physical format information (DVD and HD DVD).
    uint8_t bookType;
    uint8_t layers;
    int32_t capacity;
    bool erasable;

    /// The blocks that are always recorded together: an ECC block or a cluster.
    int32_t BlockingFactor() const { return family == Family::Cd ? 1 : family == Family::Dvd ? 16 : 32; }
    bool HasTestMode() const { return model == Model::Cd || model == Model::DvdMinus; }
    bool IsOverwritable() const {
        return model == Model::RestrictedOverwrite || model == Model::BackgroundFormat ||
               model == Model::RandomAccess;
    }
};

std::span<const MediumType> MediaTable();
const MediumType& TypeOf(MediumKind kind);

} // namespace tessaly::sim
