#pragma once

// From the bytes of a reply to the lines of its report. Every walk stops at the data that is there,
// whatever lengths and counts the reply states.

#include "device/dumps/report.h"

namespace tessaly {

const char* DescribeProfile(uint16_t profile);

// The drive.
void ReportFeatures(const Report& report, ByteView reply);
void ReportModePages(const Report& report, ByteView reply, bool isTape);
void ReportWriteSpeeds(const Report& report, ByteView reply);
void ReportNominalPerformance(const Report& report, ByteView reply);
void ReportBufferCapacity(const Report& report, ByteView reply, bool inBlocks);

// The disc.
void ReportCapacity(const Report& report, ByteView reply);
void ReportDiscInformation(const Report& report, ByteView reply);
/// `contentType` is the line that tells what the track's sectors hold.
void ReportTrackInformation(const Report& report, ByteView reply, const char* contentType);
/// The first entry of a reply to READ TOC.
void ReportTocEntry(const Report& report, ByteView reply);
void ReportFormatCapacities(const Report& report, ByteView reply);

/// Answers READ DISC STRUCTURE; an empty view, valid until the next call like any other, is a refusal.
using StructureSource = std::function<ByteView(uint8_t format, uint8_t layer, uint32_t address)>;

void ReportDvdStructures(const Report& report, const StructureSource& read);
void ReportBdStructures(const Report& report, const StructureSource& read);

} // namespace tessaly
