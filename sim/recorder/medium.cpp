/*
 * Models what a disc holds: tracks say which addresses exist and in which mode, and a sparse map
 * holds the content of single blocks. Writers go through `Keep()`, which drops zeros; readers go
 * through `BlockAt()`, which refuses unreadable addresses and makes up an empty block where none
 * is stored. Sync, header and parity of a CD sector are not kept for cooked data but generated by
 * `SectorAt()` on each read. Storing does not touch the tracks, so a stored block can be read only
 * once a track or the formatted size covers it.
 */
#include "sim/recorder/medium.h"

#include "sim/recorder/cd_text.h"

#include <cstring>
#include <stdexcept>

namespace tessaly::sim {
namespace {

// `bytes` may be no longer than one sector, the size of the zeros it is compared with.
bool IsZero(ByteSpan bytes) {
    static constexpr cd::Sector kZeros{};
    return bytes.empty() || std::memcmp(bytes.data(), kZeros.data(), bytes.size()) == 0;
}

// The form bit of the sub-header is forced to agree with the form, whatever the host gave, since
// the sector is later classified by its bytes. Form 2 gives 4 + 4 + 2324 = 2332 bytes.
Bytes XaBody(cd::SubHeader subHeader, bool form2, ByteSpan data) {
    subHeader[cd::kSubModeAt] &= ~cd::kSubModeForm2;
    subHeader[cd::kSubModeAt] |= BitsIf(form2, cd::kSubModeForm2);
    return Fields().Append(subHeader).Append(subHeader).Append(data).Data();
}

// XA sectors also end up as `Mode2` here: their whole body is kept, parity included, so
// `SectorAt()` must not protect them again as it does `Xa` blocks.
DataMode ModeOfData(const cd::Sector& sector) {
    switch (cd::ClassifyData(sector)) {
    case cd::SectorType::Mode0:
        return DataMode::Mode0;
    case cd::SectorType::Mode1:
        return DataMode::Mode1;
    default:
        return DataMode::Mode2;
    }
}

} // namespace

size_t SizeOf(SectorFormat format) {
    switch (format) {
    case SectorFormat::Mode1:
    case SectorFormat::XaForm1:
        return cd::kDataSize;
    case SectorFormat::Mode2:
        return cd::kBodySize;
    case SectorFormat::XaForm2:
        return cd::kForm2DataSize;
    case SectorFormat::XaMixed:
        return cd::kSubHeaderSize + cd::kForm2DataSize;
    default:
        return cd::kSectorSize;
    }
}

// `Whole` gives only a provisional mode for the track; `StoreSector()` finds each block's own mode
// from its header.
DataMode ModeOf(SectorFormat format) {
    switch (format) {
    case SectorFormat::Audio:
        return DataMode::Audio;
    case SectorFormat::Mode1:
        return DataMode::Mode1;
    case SectorFormat::Mode2:
        return DataMode::Mode2;
    case SectorFormat::Whole:
        return DataMode::Mode0;
    default:
        return DataMode::Xa;
    }
}

const RecordedTrack* Medium::TrackAt(int32_t address) const {
    for (const RecordedTrack& track : tracks) {
        // The formatted size extends a track beyond what was written: with start 0, length 100 and
        // a formatted size of 1000, block 500 still belongs to it.
        if (address >= track.start - track.pregap && address < std::max(track.End(), formattedSize))
            return &track;
    }
    return nullptr;
}

// `track` must be an element of `tracks`, as the one before is reached by pointer. With start
// 10000, pregap 225 and 75 blocks of the earlier kind, 9775 to 9849 take the track before and 9850
// onwards `track` itself.
const RecordedTrack& Medium::CodingTrack(const RecordedTrack& track, int32_t address) const {
    const bool earlierKind = address < track.start - track.pregap + track.pregapOfEarlierKind;
    return earlierKind && &track != tracks.data() ? *(&track - 1) : track;
}

bool Medium::IsReadable(int32_t address) const {
    const RecordedTrack* track = TrackAt(address);
    if (!track || unreadable.contains(address))
        return false;
    // With start 0, length 300 and a run-out of 2, blocks 300 and 301 fail in a data track but
    // read as silence in an audio track.
    return address < std::max(track->NextWritable(), formattedSize) || track->mode == DataMode::Audio;
}

const Medium::Block& Medium::BlockAt(int32_t address) const {
    static const Block kEmpty[] = {
        {DataMode::Audio}, {DataMode::Mode0}, {DataMode::Mode1}, {DataMode::Mode2}, {DataMode::Xa}};
    if (!IsReadable(address))
        throw std::out_of_range("block " + std::to_string(address) + " is unreadable");
    const auto stored = m_blocks.find(address);
    if (stored != m_blocks.end())
        return stored->second;
    // `kEmpty` has an entry for each `DataMode`, so the search succeeds. A stored block, in
    // contrast, keeps its own mode, even against its track's.
    return *std::ranges::find(kEmpty, CodingTrack(*TrackAt(address), address).mode, &Block::mode);
}

cd::Sector Medium::SectorAt(int32_t address) const {
    const auto& [mode, content] = BlockAt(address);
    cd::Sector sector{};
    if (mode == DataMode::Audio) {
        std::ranges::copy(content, sector.begin());
        return sector;
    }
    sector = cd::MakeSector(address, mode == DataMode::Mode0 ? 0 : mode == DataMode::Mode1 ? 1 : 2, content);
    // A body of full length came from a `Whole` sector and already carries its EDC and ECC.
    if (mode == DataMode::Mode1 && content.size() < cd::kBodySize)
        cd::ProtectMode1(sector);
    if (mode == DataMode::Xa)
        cd::ProtectXa(sector);
    return sector;
}

// Audio is told by the block's mode alone, because samples may happen to look like a data sector.
cd::SectorType Medium::TypeOfSector(int32_t address, const cd::Sector& sector) const {
    return BlockAt(address).mode == DataMode::Audio ? cd::SectorType::Audio : cd::ClassifyData(sector);
}

Bytes Medium::UserData(int32_t address, int32_t count) const {
    Fields data;
    for (int32_t at = address; at < address + count; ++at) {
        const auto& [mode, content] = BlockAt(at);
        if (mode == DataMode::Mode1) {
            // The end is fixed before appending, so that an empty or short block is filled with
            // zeros up to its 2048 bytes.
            const size_t end = data.Data().size() + cd::kDataSize;
            data.Append(content).PadTo(end);
            continue;
        }
        const cd::Sector sector = SectorAt(at);
        // In a `Mode2` track the body counts as formless even if its bytes would pass for XA;
        // elsewhere the bytes decide.
        const bool formless = TrackAt(at)->mode == DataMode::Mode2;
        data.Append(cd::UserDataOf(sector, formless ? cd::SectorType::Formless : TypeOfSector(at, sector)));
    }
    return data.Data();
}

Bytes Medium::TrackData(uint32_t number) const {
    const auto track = std::ranges::find(tracks, number, &RecordedTrack::number);
    if (track == tracks.end())
        throw std::out_of_range("there is no track " + std::to_string(number));
    // Leaves out pregap, padding and run-out, which the host did not send as the track's data.
    return UserData(track->start, track->length);
}

Bytes Medium::RawSectors(int32_t address, int32_t count) const {
    Fields sectors;
    for (int32_t at = address; at < address + count; ++at)
        sectors.Append(SectorAt(at));
    return sectors.Data();
}

std::string Medium::CdText(uint32_t track, uint8_t packType, uint8_t block) const {
    return FindCdText(cdTextPacks, track, packType, block);
}

void Medium::Keep(int32_t address, DataMode mode, ByteSpan content) {
    // Zeros keep their entry, and with it their mode, but no bytes.
    m_blocks[address] = {mode, IsZero(content) ? Bytes() : Bytes(content.begin(), content.end())};
}

void Medium::StoreBlocks(int32_t address, ByteSpan data) {
    for (; !data.empty(); ++address) {
        const ByteSpan block = data.first(std::min(data.size(), cd::kDataSize));
        // Without an entry the block equals one never written, also when two media are compared.
        if (IsZero(block))
            m_blocks.erase(address);
        else
            Keep(address, DataMode::Mode1, block);
        data = data.subspan(block.size());
    }
}

void Medium::StoreSector(int32_t address, SectorFormat sectorFormat, ByteSpan data, cd::SubHeader subHeader) {
    if (sectorFormat == SectorFormat::XaForm1 || sectorFormat == SectorFormat::XaForm2) {
        Keep(address, DataMode::Xa, XaBody(subHeader, sectorFormat == SectorFormat::XaForm2, data));
    } else if (sectorFormat == SectorFormat::Whole) {
        cd::Sector sector{};
        std::ranges::copy(data, sector.begin());
        // Only the body is kept, as the check has shown that sync and address are what
        // `SectorAt()` generates anew.
        if (cd::IsIntact(sector, address))
            Keep(address, ModeOfData(sector), ByteSpan(sector).subspan(cd::kBodyAt));
        else
            unreadable.insert(address);
    } else {
        Keep(address, ModeOf(sectorFormat), data);
    }
}

// Kind, capacity, write protection, lead-in start, speed class and layer split belong to the disc
// and survive. A new field for recorded content has to be reset here too.
void Medium::Erase() {
    tracks.clear();
    sessions.clear();
    finalized = false;
    damage.clear();
    unreadable.clear();
    mcn.clear();
    cdTextPacks.clear();
    rwSymbols.clear();
    format = FormatState::Unformatted;
    formattedSize = 0;
    spareAreas = false;
    minimallyBlanked = false;
    m_blocks.clear();
}

} // namespace tessaly::sim
