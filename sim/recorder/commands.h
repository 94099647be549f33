#pragma once

#include "sim/recorder/drive.h"

/// The recorder's command handlers, each named for its MMC command. Those that need a medium are
/// called only with one in the drive.
namespace tessaly::sim::command {

using Handler = void(Drive& drive, Request& request);

// tray.cpp
Handler StartStopUnit, PreventAllowRemoval, GetEventStatus;
// mode_pages.cpp
Handler ModeSense, ModeSelect;
// features.cpp
Handler GetConfiguration;
// performance.cpp
Handler GetPerformance, SetCdSpeed, SetStreaming, ReadBufferCapacity;
// disc_information.cpp
Handler ReadDiscInformation, ReadTrackInformation, ReadCapacity;
// toc.cpp
Handler ReadToc;
// structures.cpp
Handler ReadDiscStructure, SendDiscStructure;
// formatting.cpp
Handler ReadFormatCapacities, FormatUnit, Blank;
// reading.cpp
Handler Read, ReadCd, ReadSubChannel;
// writing.cpp
Handler Write, SendCueSheet, ReserveTrack, SendOpcInformation;
// closing.cpp
Handler SynchronizeCache, CloseTrackSession;

} // namespace tessaly::sim::command
