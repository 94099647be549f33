#pragma once

// Discs to read and copy, and a host's view of one that it has opened.

#include "support/rig.h"
#include "tessaly/disc_manager.h"

#include <gmock/gmock.h>

namespace tessaly::test {

using sim::MediumKind;
using sim::SectorFormat;

inline constexpr uint8_t kTitle = 0x80;
inline constexpr uint8_t kPerformer = 0x81;

/// A track of noise that no other length or format shares.
sim::CdTrack Track(SectorFormat format, int32_t blocks, int32_t pregap = 0, uint32_t session = 1);
/// An XA track whose sectors alternate between both forms, with a volume descriptor that says so.
sim::CdTrack XaTrack(int32_t blocks, int32_t pregap = 0, uint32_t session = 1);
sim::CdTrack AtOnce(sim::CdTrack track);

/// Three audio tracks: the second behind a pause and with index 2, the third without a pause. They have
/// ISRCs, a catalogue number and CD-Text.
sim::Medium AudioCd();
/// A data track and two audio tracks with CD-Text; the pause before the last holds sound.
sim::Medium MixedCd();
sim::Medium XaCd();
/// Audio, and then a session of XA data.
sim::Medium TwoSessionCd();
sim::Medium Dvd();

sim::RecorderOptions WithTransferSize(uint32_t bytes);

/// Whether a player could tell no difference: in tracks, addresses, content with that of pauses, codes,
/// texts and closure. A pause with sound may have become the end of the track before it.
testing::AssertionResult SameDisc(const sim::Medium& copy, const sim::Medium& original);

/// Start, length, pregap, kind and session.
using TrackRow = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;

struct ReleaseSource {
    void operator()(IQVDataSource* source) const { source->Release(); }
};
using SourcePtr = std::unique_ptr<IQVDataSource, ReleaseSource>;

/// One disc manager object.
class Manager {
public:
    explicit Manager(const Library& library, const CLSID& classId = CLSID_OVXDiscManager)
        : basic(library.Create<IQVAudioCDManager>(classId)) {}
    /// Opened on the rig's disc.
    Manager(const Library& library, const Rig& rig, uint32_t options = 0, uint32_t parseFlags = 0);

    template <class Interface>
    ComPtr<Interface> Get() const {
        return As<Interface>(basic);
    }

    std::vector<TrackRow> Tracks() const;
    std::string Isrc(int32_t index) const;
    std::string Text(int32_t track, uint32_t packType = kTitle) const;
    uint32_t Kind() const;
    /// Opened.
    SourcePtr Source(int32_t index) const;

    HRESULT CopyTo(const Rig& target, uint32_t burnFlags = 0, const Bytes& selection = {}) const;
    HRESULT WriteImage(const std::string& path) const;

    const ComPtr<IQVAudioCDManager> basic;
};

/// Reads an open source from its position to its end.
HRESULT ReadToEnd(IQVDataSource& source, Bytes& bytes);

} // namespace tessaly::test
