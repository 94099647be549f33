#pragma once

// One function a job. Each throws when Tessaly reports a failure.

#include "tessaly/device.h"

#include <optional>
#include <span>
#include <string>

namespace example {

/// Records an audio CD, disc-at-once, with each file's name as its CD-Text title.
void BurnAudio(IQVDeviceBase* drive, std::span<const std::string> wavFiles, uint32_t burnFlags = 0);
/// Records an .ISO, .IXB or .IXA image.
void BurnImage(IQVDeviceBase* drive, const std::string& image);
void ReadImage(IQVDeviceBase* drive, const std::string& image);
void CopyDisc(IQVDeviceBase* source, IQVDeviceBase* target);
void ListTracks(IQVDeviceBase* drive);
/// Prints what the drive says of itself and of its disc.
void PrintInfo(IQVDeviceBase* drive);
/// Writes a DVD image to tape as a DDP master, and verifies it. The master has the image's own region
/// unless `region` gives another.
void WriteMaster(IQVDeviceBase* tapeDrive, const std::string& image, std::optional<uint8_t> region = {});

/// Burns, lists, copies and compares on simulated recorders.
void RunDemo();

} // namespace example
