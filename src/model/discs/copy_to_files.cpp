/*
 * Copies tracks of a disc source into files, either one for each track or a single image of the
 * selection. Both entry points log the job, leave the copying to SaveTracks or SaveImage, and pass
 * the result through Record. Positions are zero-based indexes into m_source.tracks, and the data
 * comes from the source that CreateCopySource makes for a position. An image can begin with tables
 * that describe the blocks behind them, so SaveImage compares the final size with what they
 * promise.
 */
#include "model/discs/disc_manager_base.h"

#include "model/images/image_formats.h"
#include "model/output/checked_io.h"
#include "model/output/name_pattern.h"
#include "model/output/split_writers.h"
#include "runtime/component_loader.h"
#include "runtime/dumps.h"
#include "tessaly/burn.h"

namespace tessaly {
namespace {

// The first option word of a copy to files.
constexpr uint32_t kAudioAsWave = 0x1;
// Counts only while kAudioAsWave is clear, since SaveTrack tests the wave bit first: burnFlags 3
// gives wave files, 2 fails an audio track with E_NOTIMPL.
constexpr uint32_t kAudioUnsupported = 0x2;

void LogOptions(const CopyJob& job) {
    Log({}, "Working Folder = %s, dwP1 = 0x%x, dwP2 = 0x%x", job.WorkingFolderText(), job.burnFlags,
        job.option);
    DumpBurnParamFlags(0, DiscManagerLog().Get(), job.burnFlags);
}

// Also protects LogPositions, which casts the count to size_t: a negative one would become a huge
// length there.
bool NamesTracks(const CopyJob& job) {
    return job.selection && job.selectionCount > 0;
}

void LogPositions(const CopyJob& job) {
    std::string list;
    for (const uint8_t position : std::span(job.selection, static_cast<size_t>(job.selectionCount)))
        list += Format("[%02d] ", position);
    Log({.indent = 2}, "%s", list.c_str());
}

void LogFileJob(const char* pattern, const CopyJob& job) {
    Log({}, "File name pattern = %s", pattern);
    LogOptions(job);
    if (!NamesTracks(job))
        return Log({.indent = 1}, "Copy all tracks to files");
    Log({.indent = 1, .share = Share::None}, "Copy partial tracks to files:");
    ShareLog.LogText("Copy partial tracks to files: ");
    LogPositions(job);
}

void LogImageJob(const char* path, const CopyJob& job) {
    Log({}, "Disc image file name = %s", path);
    LogOptions(job);
    if (!NamesTracks(job))
        return Log({.indent = 1}, "Copy all tracks to disc image file");
    Log({.indent = 1, .lineFeed = false}, "Copy partial tracks to disc image file:");
    LogPositions(job);
}

void LogImageForm(bool withHeader, BlockForm form) {
    Log({.indent = 1}, withHeader ? "With .IXB Header output" : "No Header output");
    Log({.indent = 1}, form == BlockForm::Own ? "Output as original data format"
                                              : "Output as CD sector dump (2352 bytes per sector)");
}

// No flags at all means wave files too: 0, 1 and 3 give true, 2 and 4 give false.
bool WantsWaveFiles(const CopyJob& job) {
    return job.burnFlags == 0 || (job.burnFlags & kAudioAsWave) != 0;
}

/// Whether the job would write one track over another, because the pattern gives all the same name.
bool NamesCollide(const char* pattern, const CopyJob& job, std::span<const TrackRecord> tracks) {
    // A null selection gives an empty span, and `chosen` below then takes in all tracks.
    // SaveTracks refuses a negative count before it calls this, or the cast would make a huge
    // span.
    const std::span selection(job.selection, job.selection ? static_cast<size_t>(job.selectionCount) : 0);
    size_t files = 0;
    for (size_t position = 0; position < tracks.size(); ++position) {
        const bool chosen = !job.selection || std::ranges::count(selection, position) != 0;
        // Audio that yields no file cannot collide. With burnFlags 4, one data track and ten audio
        // tracks count as one file, so a pattern without a number is accepted. A position selected
        // twice counts once.
        if (chosen && (!tracks[position].IsAudio() || WantsWaveFiles(job)))
            ++files;
    }
    return files > 1 && ExpandNamePattern(pattern, 0) == ExpandNamePattern(pattern, 1);
}

HRESULT SaveTrack(const TrackRecord& track, IQVDataSource* source, const std::string& path,
                  const ProgressRange& progress, const CopyJob& job) {
    if (!track.IsAudio()) {
        const bool ownForm = (job.option & IMAGEOPTION_OWN_BLOCK_FORMAT) != 0;
        return SaveSourceToFile(path.c_str(), source, progress, ownForm ? BlockForm::Own : BlockForm::Sector);
    }
    if (WantsWaveFiles(job))
        return WriteWaveFile(path.c_str(), (track.control & CONTROL_FOUR_CHANNELS) != 0 ? 4 : 2, source,
                             progress);
    // Unwanted audio is passed over with success and without a file, so SaveTracks goes on to the
    // next position.
    return (job.burnFlags & kAudioUnsupported) != 0 ? Fail(E_NOTIMPL) : S_OK;
}

/// The source as if it had only the tracks at `positions`, in that order.
SourceRecord Excerpt(const SourceRecord& source, std::span<const int32_t> positions) {
    SourceRecord excerpt = source;
    excerpt.tracks.clear();
    // The first text belongs to the disc, and the text of position p stands at p + 1. Positions
    // {2, 0} therefore give the texts 0, 3 and 1. Without texts the list stays empty.
    excerpt.texts.resize(std::min<size_t>(source.texts.size(), 1));
    for (const size_t position : positions) {
        excerpt.tracks.push_back(source.tracks[position]);
        if (!source.texts.empty())
            excerpt.texts.push_back(source.texts.at(position + 1));
    }
    return excerpt;
}

} // namespace

HRESULT CXDiscManagerBase::CopyTracksToFiles(const char* pattern, const CopyJob& job) {
    if (!pattern)
        return Fail(E_DEVICE_BUSY);
    ComPtr<XOVIDeviceMgr> deviceManager;
    RETURN_IF_FAILED(CreateComponent(CLSID_OVXBurnCom, deviceManager));
    if (DiscManagerLog()) {
        LogSection({.stamped = true}, "## Prepare to copy to file");
        LogFileJob(pattern, job);
    }

    const HRESULT result = SaveTracks(pattern, job);
    if (DiscManagerLog() && SUCCEEDED(result))
        LogSection({.stamped = true}, "** End to copy to file");
    else if (DiscManagerLog())
        LogSection({.stamped = true}, "!! End to copy to file: Error Code (0x%x)", Code(result));
    return Record(result);
}

HRESULT CXDiscManagerBase::SaveTracks(const char* pattern, const CopyJob& job) {
    const int32_t count = job.selection ? job.selectionCount : GetTrackCount();
    // These refusals come before the first file is made. The sign test stands first because
    // NamesCollide casts the count, and the pattern must expand before two of its names can be
    // compared.
    if (count < 0 || !ExpandNamePattern(pattern, 0) || NamesCollide(pattern, job, m_source.tracks))
        return Fail(E_INVALIDARG);
    LogLine({.indent = 1}, "Total track %d to be copied.", count);

    const auto held = HoldSourceFiles();
    for (int32_t index = 0; index < count; ++index) {
        const int32_t position = job.selection ? job.selection[index] : index;
        // An unknown position is skipped here, whereas SelectTracks makes it fail an image. It
        // still uses up its part of the progress.
        if (!HasTrack(position))
            continue;
        Ref<IQVDataSource> source;
        RETURN_IF_FAILED(CreateCopySource(position, source));
        // The tracks share the progress evenly, whatever their length. With three tracks a share
        // is 33.3, and the last one begins at 66, as the start is cut to a whole number.
        const double share = 100.0 / count;
        RETURN_IF_FAILED(SaveTrack(m_source.tracks[position], source.Get(),
                                   ExpandNamePattern(pattern, position).value(),
                                   {job.progress, static_cast<int32_t>(index * share), share}, job));
    }
    return S_OK;
}

HRESULT CXDiscManagerBase::WriteDiscImage(const char* path, const CopyJob& job) {
    if (!path)
        return Fail(E_INVALIDARG);
    // A header has one block size for all tracks: that of a sector, or of a DVD's own blocks.
    const bool withHeader = (job.option & IMAGEOPTION_NO_HEADER) == 0;
    // A source of the DVD family gets its own blocks with or without a header. For other sources
    // the option bit counts only when no header is written.
    const bool ownForm =
        m_source.IsDvdFamily() || (!withHeader && (job.option & IMAGEOPTION_OWN_BLOCK_FORMAT) != 0);
    const BlockForm form = ownForm ? BlockForm::Own : BlockForm::Sector;

    if (DiscManagerLog()) {
        LogSection({.stamped = true, .share = Share::LogStep}, "## Prepare to write to disc image file");
        LogImageJob(path, job);
    }
    // The count starts from zero: 0 is a disc of one layer.
    if (m_source.layerCount != 0)
        LogLine({.indent = 1}, "Source DVD layer is more than 1");
    if (DiscManagerLog())
        LogImageForm(withHeader, form);
    if (job.progress)
        job.progress->SetStage(PROGRESS_WRITING_IMAGE_FILE);
    ShareLog.LogSubStep("Begin to write disc image file.\n");

    const HRESULT result = SaveImage(path, job, withHeader, form);
    if (DiscManagerLog() && SUCCEEDED(result))
        LogSection({}, "End of write to disc image");
    else if (DiscManagerLog())
        LogSection({}, "End of write to disc image: Error Code (0x%x)", Code(result));
    return Record(result);
}

HRESULT CXDiscManagerBase::SaveImage(const char* path, const CopyJob& job, bool withHeader, BlockForm form) {
    std::vector<int32_t> positions;
    RETURN_IF_FAILED(SelectTracks(job, positions));
    const auto held = HoldSourceFiles();
    CXDiscImageMultiFileWriter writer;
    RETURN_IF_FAILED(writer.OpenSet(path, false, false));
    LogLine({.indent = 1}, "Total track %d to be copied.", static_cast<int>(positions.size()));

    std::vector<uint8_t> tables;
    if (withHeader) {
        // The tables describe the chosen tracks in the order of the copy. A position chosen twice
        // gets two entries, and its blocks are written twice to match.
        tables = EncodeImageTables(Excerpt(m_source, positions));
        RETURN_IF_FAILED(StreamWriteChecked(tables, &writer));
    }

    uint64_t totalBlocks = 0;
    for (const int32_t position : positions)
        totalBlocks += RecordedBlocks(m_source.tracks[position]);
    ProgressShares shares(job.progress, totalBlocks);
    for (const int32_t position : positions) {
        const uint32_t blocks = RecordedBlocks(m_source.tracks[position]);
        // CXDiscManager ends a track's range at start + blocks - 1, which for 0 blocks would lie
        // before the start.
        if (blocks == 0)
            continue;
        Ref<IQVDataSource> source;
        RETURN_IF_FAILED(CreateCopySource(position, source));
        RETURN_IF_FAILED(CopySourceToStreamBuffered(&writer, source.Get(), shares.Next(blocks), form));
    }

    // Tracks that came in blocks of another size than the header's would read back as garbage.
    uint64_t written = 0;
    writer.GetPosition(&written);
    // With 1000 bytes of tables and 10 blocks of 2352, 24520 bytes are expected; blocks of 2048
    // would end at 21480 and fail. Without a header there is no stated block size to compare with.
    if (withHeader && written != tables.size() + totalBlocks * ImageBlockSize(m_source))
        return Fail(E_BLOCK_SIZE);
    return writer.Close();
}

} // namespace tessaly
