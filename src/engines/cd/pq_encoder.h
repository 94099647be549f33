#pragma once

#include "cdformat/sub_channel.h"
#include "device/mmc/write_page.h"
#include "tessaly/session.h"

#include <optional>
#include <vector>

namespace tessaly {

/// An empty frame of the form that a data block type takes; null for one without a sub-channel.
std::unique_ptr<CSubChannel> _CreateSubChannelPrototype(uint8_t dataBlockType);

/// The B0 pointer (ADR 5) of a lead-in, by which a recordable disc allows a further session.
struct NextSessionPointer {
    /// Where the next possible program area begins; FF:FF:FF where no further session fits.
    Msf programArea;
    /// The last possible start of a lead-out on the disc.
    Msf lastLeadOut;
    /// In the first session only: the start of the disc's first lead-in, for the C0 pointer.
    std::optional<Msf> firstLeadIn;
};

/// Makes the P and Q channels of a whole session from its cue sheet (ECMA-130 section 22), and the
/// R-W channels of a lead-in with CD-Text.
class CPQChannelEncoder {
public:
    /// Frames will be of the class of `prototype`. `cdText` must outlive the encoder. Without
    /// `nextSession` the lead-in closes the disc. E_FAIL for an unknown session format or a cue sheet
    /// that describes no disc.
    HRESULT Init(const CSubChannel& prototype, uint8_t sessionFormat, std::span<const CueSheetEntry> cueSheet,
                 std::span<CPWSubChannel96> cdText, std::optional<NextSessionPointer> nextSession = {});

    /// Valid until the next call. Every block must be asked for in turn, from the start of the lead-in.
    CSubChannel& GetSubChannel(int32_t lba);
    /// The frames of `count` blocks, one after the other.
    void EncodeBlocks(int32_t lba, ByteSpan buffer, uint32_t count);

private:
    /// A frame that takes the place of a position frame once in every 90 blocks.
    struct CodeFrame {
        /// Null while there is no such code.
        CSubChannel* frame = nullptr;
        int32_t phase;
        bool pending = false;

        /// The first block of an index must tell its position, so the code then waits for the next.
        bool IsDue(int32_t lba, bool isTransition);
    };

    /// An entry that starts an index of a track, or the lead-out.
    struct Transition {
        CueSheetEntry entry;
        /// Of the track that starts here, if it has one.
        std::unique_ptr<CSubChannel> isrc;
    };

    bool ValidateCueSheet(const CSubChannel& prototype, std::span<const CueSheetEntry> cueSheet);
    bool AddTransition(const CueSheetEntry& entry, std::unique_ptr<CSubChannel> isrc);
    void BuildToc(const CSubChannel& prototype, uint8_t discType,
                  std::optional<NextSessionPointer> nextSession);
    /// Where the first index 1 from transition `from` on begins; the lead-out has one too.
    int32_t FindIndex1(size_t from) const;

    void StartTrack();
    CSubChannel& LeadInFrame();
    CSubChannel& ProgramFrame(int32_t lba, bool isTransition);
    bool PFlag(int32_t lba) const;

    std::vector<Transition> m_transitions;
    std::vector<std::unique_ptr<CSubChannel>> m_toc;
    std::unique_ptr<CSubChannel> m_position;
    std::unique_ptr<CSubChannel> m_mcnFrame;
    std::span<CPWSubChannel96> m_cdText;

    /// The transitions passed so far; 0 in the lead-in.
    size_t m_passed = 0;
    /// Negative in a pregap.
    int32_t m_relative = 0;
    int32_t m_nextIndex1 = 0;
    CodeFrame m_mcn{.phase = 0};
    CodeFrame m_isrc{.phase = 50};
};

} // namespace tessaly
