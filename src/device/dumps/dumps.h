#pragma once

// Asks a drive and writes its answers to a log as readable lines. `drive` is an agent. A null drive or
// log is E_INVALIDARG; a command that the drive refuses is a line of the dump and no failure.

#include "device/drive_reader.h"
#include "device/dumps/report.h"
#include "tessaly/log.h"

namespace tessaly {

/// `log` must outlive the report.
Report ReportTo(IXLogUtil& log, int32_t level);

/// Probes the drive anew, which rewrites its write-parameters page.
HRESULT DumpDeviceIdentity(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
HRESULT DumpFeatures(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
HRESULT DumpModePages(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
HRESULT DumpPerformance(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
HRESULT DumpBufferCapacity(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);

HRESULT DumpDiscSummary(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
HRESULT DumpCapacity(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
HRESULT DumpDiscInformation(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
HRESULT DumpFormatCapacities(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
HRESULT DumpDvdStructures(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);
/// The sessions, the tracks by two commands, and the ATIP.
HRESULT DumpTocPmaAtip(IQVDeviceBase* drive, int32_t level, IXLogUtil* log);

/// `reply` is that to READ TRACK INFORMATION. The drive is asked for a sector or two of the track.
HRESULT DumpTrackInformation(IXLogUtil* log, int32_t level, ByteView reply, IQVDeviceBase* drive);
/// The first entry of a reply to READ TOC.
HRESULT DumpTocEntry(int32_t level, IXLogUtil* log, ByteView reply);

} // namespace tessaly
