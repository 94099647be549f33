#pragma once

#include "sim/volume/iso_writer.h"
#include "support/test_data.h"

namespace tessaly::test {

inline constexpr uint8_t kDvdVideoRegion = 0x40;

/// The VIDEO_TS folder of a small DVD-Video volume. Each cell is one navigation pack and then video
/// packs of noise. In `DvdVideoImage`, which has 100 sectors and the folder's directory at 21:
///
///                     IFO      menu VOB   title VOB                   BUP
///     video manager   22-23    24-27                                  28-29
///     title set 1     30-32    33-35      36-75 (cells at 48 and 64)  76-78
///     title set 2     79-81    82-83      84-96                       97-99
sim::IsoFolder DvdVideoFolder();

/// `systemUse` is the size of the system-use area in each file's directory record.
Bytes DvdVideoImage(size_t systemUse = 0);

} // namespace tessaly::test
