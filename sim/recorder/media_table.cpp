/*
 * Keeps one constant row for each medium kind and hands out the rows by reference, so that what a
 * kind can do is settled in one place. `Medium::Type()` comes here through `TypeOf()`, and the
 * predicates of `MediumType` derive their answers from the row's family and model. The kind is the
 * key and not the profile, which several rows share: 0x41 stands for a BD-R of one layer and of
 * two.
 */
#include "sim/recorder/media_table.h"

#include <algorithm>

namespace tessaly::sim {
namespace {

using enum MediumKind;

// clang-format off
constexpr MediumType kMedia[] = {
    // kind           family         model                       profile book layers capacity erasable
    {CdRom,           Family::Cd,    Model::ReadOnly,            0x08,  0, 1,   359'849, false},
    {CdR,             Family::Cd,    Model::Cd,                  0x09,  0, 1,   359'849, false},
    {CdRw,            Family::Cd,    Model::Cd,                  0x0A,  0, 1,   359'849, true},
    {DvdRom,          Family::Dvd,   Model::ReadOnly,            0x10,  0, 1, 2'295'104, false},
    {DvdRomDl,        Family::Dvd,   Model::ReadOnly,            0x10,  0, 2, 4'173'824, false},
    {DvdR,            Family::Dvd,   Model::DvdMinus,            0x11,  2, 1, 2'298'496, false},
    {DvdRDl,          Family::Dvd,   Model::DvdMinus,            0x15,  2, 2, 4'171'712, false},
    {DvdRDlLayerJump, Family::Dvd,   Model::DvdMinus,            0x16,  2, 2, 4'171'712, false},
    {DvdRwSequential, Family::Dvd,   Model::DvdMinus,            0x14,  3, 1, 2'297'888, true},
    {DvdRwRestricted, Family::Dvd,   Model::RestrictedOverwrite, 0x13,  3, 1, 2'297'888, true},
    {DvdRwDl,         Family::Dvd,   Model::RestrictedOverwrite, 0x17,  3, 2, 4'171'712, true},
    {DvdRam,          Family::Dvd,   Model::RandomAccess,        0x12,  1, 1, 2'236'704, true},
    {DvdPlusR,        Family::Dvd,   Model::Sequential,          0x1B, 10, 1, 2'295'104, false},
    {DvdPlusRDl,      Family::Dvd,   Model::Sequential,          0x2B, 14, 2, 4'173'824, false},
    {DvdPlusRw,       Family::Dvd,   Model::BackgroundFormat,    0x1A,  9, 1, 2'295'104, true},
    {DvdPlusRwDl,     Family::Dvd,   Model::BackgroundFormat,    0x2A, 13, 2, 4'173'824, true},
    {BdRom,           Family::Bd,    Model::ReadOnly,            0x40,  0, 1, 12'219'392, false},
    {BdR,             Family::Bd,    Model::Sequential,          0x41,  0, 1, 12'219'392, false},
    {BdRDl,           Family::Bd,    Model::Sequential,          0x41,  0, 2, 24'438'784, false},
    {BdRe,            Family::Bd,    Model::RandomAccess,        0x43,  0, 1, 12'219'392, true},
    {BdReDl,          Family::Bd,    Model::RandomAccess,        0x43,  0, 2, 24'438'784, true},
    {HdDvdRom,        Family::HdDvd, Model::ReadOnly,            0x50,  4, 1, 7'361'600, false},
    {HdDvdR,          Family::HdDvd, Model::Sequential,          0x51,  6, 1, 7'361'600, false},
    {HdDvdRDl,        Family::HdDvd, Model::Sequential,          0x58,  6, 2, 14'648'576, false},
    {HdDvdRw,         Family::HdDvd, Model::RestrictedOverwrite, 0x53,  7, 1, 7'361'600, true},
    {HdDvdRwDl,       Family::HdDvd, Model::RestrictedOverwrite, 0x5A,  7, 2, 14'648'576, true},
    {HdDvdRam,        Family::HdDvd, Model::RandomAccess,        0x52,  5, 1, 7'361'600, true},
};
// clang-format on

} // namespace

// The rows in the order of the table. The span points into static storage, so a caller may keep it
// and references to its rows for as long as the program runs.
std::span<const MediumType> MediaTable() {
    return kMedia;
}

// A linear search by kind, which does for a table of this size. The reference stays valid, and two
// calls with the same kind give the same object.
const MediumType& TypeOf(MediumKind kind) {
    // The result is dereferenced without a test for the end, so every enumerator of `MediumKind`
    // must have its row in `kMedia`: add both together.
    return *std::ranges::find(kMedia, kind, &MediumType::kind);
}

} // namespace tessaly::sim
