#pragma once

#include "support/callbacks.h"
#include "support/memory_source.h"
#include "support/rig.h"

#include <gmock/gmock.h>

#include <deque>

namespace tessaly::test {

using sim::Closure;
using sim::Medium;
using sim::Opcode;
using sim::WriteType;
using enum sim::MediumKind;
using testing::ElementsAre;
using testing::HasSubstr;

/// The ways to record a CD. A host gets session-at-once only as a fallback, and gets the variants of
/// a cue sheet only from a drive that refuses those before.
enum class Mode { Tao, Sao, SaoWithGapData, Dao, DaoWholeSectors, Raw };
inline constexpr Mode kMainModes[] = {Mode::Tao, Mode::Sao, Mode::Dao, Mode::Raw};
const char* NameOf(Mode mode);

/// A disc with one track of data, to be added to.
Medium UsedDisc(Closure closure);

/// A session, a recorder and the host's side of a burn.
class CdBench {
public:
    explicit CdBench(Mode mode, Medium medium = sim::BlankDisc(CdR), sim::RecorderOptions options = {},
                     const std::string& module = BinFolder() + "Tessaly.dll");

    /// A track of noise; in a file, and with its last block incomplete where the type allows.
    IQVTrack& AddFile(uint32_t blockType, uint32_t blocks);
    MemorySource& AddSource(uint32_t blockType, uint32_t blocks, uint32_t subChannelType = SUBCHANNEL_NONE);
    IQVTrack& Track(int32_t index) const;
    void AddTitles(std::initializer_list<const char*> titles);

    HRESULT Burn(uint32_t flags = 0);

    /// Whether the disc's last tracks are those of the session, byte for byte, each data track before one
    /// of another kind with its post-gap.
    testing::AssertionResult HoldsSession() const;
    /// Whether the drive is idle, unlocked and not recording, and every source closed.
    testing::AssertionResult IsHandedBack() const;
    /// The procedures that the burns have started, in order: "TAO", "SAO" or "DAO".
    std::vector<std::string> Attempts() const;

    sim::Recorder& Drive() const { return *rig.drive; }
    const Medium& Disc() const { return rig.drive->Disc(); }

private:
    struct Content {
        uint32_t blockType;
        /// Whole blocks, without a sub-channel.
        Bytes bytes;
    };

    IQVTrack& AddTrack(uint32_t blockType, uint32_t blocks);

    TempFolder m_folder;
    std::vector<Content> m_contents;
    std::deque<MemorySource> m_sources;
    SinkRecord m_log;
    Library m_library;

public:
    ProgressRecord progress;
    Rig rig;
    ComPtr<XOVIBurnFactory> factory;
    IQVTrackMgr* session = nullptr;
    IQVSessionParameter* parameters = nullptr;
};

} // namespace tessaly::test
