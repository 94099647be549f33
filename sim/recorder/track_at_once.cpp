#include "sim/recorder/layout.h"
#include "sim/recorder/recording.h"

namespace tessaly::sim {
namespace {

struct BlockType {
    uint8_t code;
    SectorFormat format;
    size_t size;
};

// The data block types of the write parameters that carry no sub-channel.
constexpr BlockType kBlockTypes[] = {
    {0, SectorFormat::Audio, 2352},    {8, SectorFormat::Mode1, 2048},    {9, SectorFormat::Mode2, 2336},
    {10, SectorFormat::XaForm1, 2048}, {11, SectorFormat::XaMixed, 2056}, {12, SectorFormat::XaForm2, 2324},
    {13, SectorFormat::XaMixed, 2332},
};

class TrackAtOnce final : public Recording {
public:
    TrackAtOnce(RecordedTrack track, BlockType type, cd::SubHeader subHeader)
        : m_track(std::move(track)), m_type(type), m_subHeader(subHeader) {}

    void Finish(Medium& medium) override {
        CloseTrack(medium, medium.tracks.back());
        medium.tracks.back().runOut = cd::kRunOut;
    }

private:
    void Record(Medium& medium, const Blocks& blocks) override {
        blocks.RequireAddress(HasBegun() ? medium.tracks.back().NextWritable() : m_track.start);
        blocks.RequireBlockSize(m_type.size);
        blocks.RequireEndBy(medium.capacity - cd::kRunOut);
        if (!HasBegun())
            medium.tracks.push_back(m_track);
        medium.tracks.back().length += blocks.count;
        for (int32_t at = blocks.address; blocks.keep && at < blocks.End(); ++at)
            medium.StoreSector(at, m_type.format, blocks.At(at), m_subHeader);
    }

    RecordedTrack m_track;
    BlockType m_type;
    cd::SubHeader m_subHeader;
};

} // namespace

std::unique_ptr<Recording> BeginTrackAtOnce(const Medium& medium, const WriteParameters& parameters,
                                            cd::SubHeader subHeader) {
    const auto* row = std::ranges::find(kBlockTypes, parameters.blockType, &BlockType::code);
    Require(row != std::end(kBlockTypes), sense::kIllegalModeForTrack, "no block type for track-at-once");
    BlockType type = *row;
    const bool data = parameters.trackMode & kControlData;
    Require(data || type.format == SectorFormat::Audio, sense::kIllegalModeForTrack,
            "data blocks in an audio track");
    if (data && type.format == SectorFormat::Audio)
        type.format = SectorFormat::Whole;

    RecordedTrack track = NextTrack(medium);
    Require(track.number <= cd::kLastTrackNumber, sense::kNoMoreTrackReservations, "a CD has 99 tracks");
    Require(track.start + cd::kShortestTrack + cd::kRunOut <= medium.capacity, sense::kAddressOutOfRange,
            "no room for a track of 4 seconds");
    track.control = parameters.trackMode;
    track.mode = ModeOf(type.format);
    return std::make_unique<TrackAtOnce>(std::move(track), type, subHeader);
}

} // namespace tessaly::sim
