/*
 * Writes a CD session in raw mode as one run of blocks: lead-in, program, lead-out. Write()
 * prepares the drive and finds the session start, _InitEncoder lays out the plan and sets up the
 * sub-channel encoder, and WriteSession then sends the three areas. Program sectors come through a
 * BlockRing, and Encode widens each one in m_staging by the sub-channel that m_encoder makes. The
 * three areas share that one encoder, which must be asked for its blocks in turn from the start of
 * the lead-in, so no area can be moved, skipped or sent twice.
 */
#include "cdformat/rw_symbols.h"
#include "engines/cd/disc_writer.h"
#include "engines/cd/pq_encoder.h"
#include "runtime/log.h"

namespace tessaly {
namespace {

constexpr WriterTraits kTraits{
    .startLine = "** Burn in CD - RAW mode",
    .successLine = "** OK to Burn in CD - RAW mode",
    .failureLine = "!! Fail to Burn in CD - Track at RAW mode",
    .source = nullptr,
    .queriesDevice = false,
    .spinsUpAgain = false,
    // Packed R-W data would need the interleaving that only the drive does, and not in this mode.
    .subChannels = SubChannelBit(SUBCHANNEL_RAW),
    .sendsPregaps = true,
};

// Orange Book: a lead-out of 90 seconds after a disc's first session and of 30 after a later one,
// then a lead-in of a minute before the next session.
constexpr uint32_t kFirstLeadOutBlocks = 90 * kFramesPerSecond;
constexpr uint32_t kLaterLeadOutBlocks = 30 * kFramesPerSecond;
constexpr int32_t kLaterLeadInBlocks = kFramesPerMinute;
/// The first pregap and a track of the Red Book's shortest, 4 seconds.
constexpr int32_t kShortestSession = kPregapFrames + 4 * kFramesPerSecond;

/// Sends every block as it is to lie on the disc, from the lead-in to the lead-out. The drive checks
/// none of it.
class RawWriter final : public DiscWriter {
public:
    explicit RawWriter(CdBurn& burn) : DiscWriter(burn, kTraits) {}

private:
    HRESULT Write() override;
    HRESULT _InitEncoder(SessionPlan& plan);
    HRESULT WriteSession(const SessionPlan& plan);
    HRESULT _WriteLeadOut(int32_t lba);
    // Both the pointer in the lead-in and the lead-out itself take their length from here, so the
    // address promised for the next session agrees with what _WriteLeadOut records.
    uint32_t LeadOutBlocks() const { return IsDiscEmpty() ? kFirstLeadOutBlocks : kLaterLeadOutBlocks; }
    /// None where the session closes the disc.
    std::optional<NextSessionPointer> NextSession(int32_t leadOut) const;
    FillBlock EmptyBlockEncoder();
    HRESULT WriteProgramPiece(BlockRing& ring, uint64_t& done);
    ConstByteSpan Encode(const Piece& piece);
    void Trace(const char* text) const;

    const bool m_traces = IsDebugOutputHeard();
    CPQChannelEncoder m_encoder;
    uint32_t m_blockSize = 0;
};

void RawWriter::Trace(const char* text) const {
    if (m_traces)
        DebugPrintf("CXCDBurnEngine::_BurnRAW(...) : %s\n", text);
}

HRESULT RawWriter::Write() {
    if (m_testWrite.IsOn())
        return Fail(E_NOTIMPL);
    // Set up after the test-write refusal, so that one return leaves the progress alone, while
    // success and failure below both end at 100.
    const ScopeExit reportEnd([&] { m_burn.progress.SetPercent(100); });

    Trace("Prepare cd text encoder");
    RETURN_IF_FAILED(Prepare([&](BOOL hasCdText, uint32_t subChannel) {
        return m_drive.action4->PrepareSessionWriteParametersEx(&m_burn.parameters, hasCdText, subChannel,
                                                                kDataBlockRawPw, FALSE);
    }));
    RETURN_IF_FAILED(FindSessionStart(m_start));
    // A lead-in that leaves the disc open names the disc's last lead-out.
    if (m_burn.parameters.GetMultiSessionMode() == MS_MULTI && !m_lastLeadOut)
        return Fail(E_TRACK_INFO);
    SessionPlan plan;
    if (FAILED(_InitEncoder(plan)))
        return Fail(E_FAIL);

    Trace("pIDevAct->CheckAndEnableCache()");
    Trace("Send Opc Information");
    Calibrate();
    m_burn.progress.Announce(kInitializing);
    RETURN_IF_FAILED(WriteSession(plan));

    m_burn.progress.Announce(kFinalizing);
    return FlushPlainly(m_drive);
}

HRESULT RawWriter::_InitEncoder(SessionPlan& plan) {
    IQVReadBlock* session = nullptr;
    uint32_t sessionBlockSize = 0;
    RETURN_IF_FAILED(Borrow(&m_burn.session, session));
    RETURN_IF_FAILED(session->GetBlockSize(&sessionBlockSize));
    CueSheet sheet;
    RETURN_IF_FAILED(BuildSheet(kCueUserData, DefaultCueForm(), sheet, plan));
    // A drive starts reading two seconds into the session, and would miss a track that began earlier.
    const Extent& first = plan.front();
    if (sessionBlockSize != kRawSectorSize || first.part != Extent::Part::Pregap ||
        first.blocks < kPregapFrames)
        return Fail(E_FAIL);

    // An empty main range stands for the whole sector, which Encode relies on when it takes the
    // first kRawSectorSize bytes of each block. The sub-channel type stays, since the cue sheet
    // decides whether the source brings R-W data along.
    for (Extent& extent : plan)
        extent.format = {.main = {}, .subChannelType = extent.format.subChannelType};

    const std::unique_ptr<CSubChannel> prototype = _CreateSubChannelPrototype(kDataBlockRawPw);
    m_blockSize = kRawSectorSize + prototype->GetSize();
    // The plan includes the pregaps, so its block count added to the session start gives the
    // lead-out: 150 pregap blocks and 1000 of content put it 1150 blocks after m_start.lba.
    const int32_t leadOut = m_start.lba + static_cast<int32_t>(BlockCountOf(plan));
    return m_encoder.Init(*prototype, m_burn.parameters.GetSessionFormat(), sheet, m_cdText,
                          NextSession(leadOut));
}

std::optional<NextSessionPointer> RawWriter::NextSession(int32_t leadOut) const {
    if (m_burn.parameters.GetMultiSessionMode() != MS_MULTI)
        return std::nullopt;
    // Write() has already returned if a multi-session burn has no m_lastLeadOut, so the optional
    // holds a value here. A new caller would have to keep that check.
    const Msf last = *m_lastLeadOut;
    // At 75 frames a second, a first session whose lead-out starts at 20000 gives 20000 + 6750 +
    // 4500 = 31250. A further session is offered if its shortest form, 450 blocks more, ends no
    // later than the last possible lead-out, here 31700 or beyond.
    const int32_t programArea = leadOut + static_cast<int32_t>(LeadOutBlocks()) + kLaterLeadInBlocks;
    const bool fits = programArea + kShortestSession <= MsfToLba(last.minute, last.second, last.frame);
    return NextSessionPointer{fits ? LbaToMsf(programArea) : Msf{0xFF, 0xFF, 0xFF}, last,
                              IsDiscEmpty() ? std::optional(LbaToMsf(m_leadInStart)) : std::nullopt};
}

HRESULT RawWriter::WriteSession(const SessionPlan& plan) {
    constexpr ProgressSpan kLeadIn{0, 10};
    constexpr ProgressSpan kProgram{10, 80};

    // No more sectors at a time than fit one write once each has its sub-channel.
    BlockRing ring(plan);
    RETURN_IF_FAILED(ring.Start(PieceSize(), PieceSize() / m_blockSize));
    m_burn.progress.Announce(kRecording);
    RETURN_IF_FAILED(_WriteLeadIn(m_blockSize, EmptyBlockEncoder(), kLeadIn));

    const uint64_t total = BlockCountOf(plan);
    // Reports the program as the share from 10 to 90 percent, so half of the blocks give 50. The
    // count in `done` is moved on by WriteProgramPiece.
    for (uint64_t done = 0; done < total;) {
        RETURN_IF_FAILED(WriteProgramPiece(ring, done));
        m_burn.progress.SetPercent(kProgram.base +
                                   kProgram.length * static_cast<double>(done) / static_cast<double>(total));
    }
    return _WriteLeadOut(m_start.lba + static_cast<int32_t>(total));
}

HRESULT RawWriter::_WriteLeadOut(int32_t lba) {
    constexpr ProgressSpan kLeadOut{90, 10};
    return WriteArea(lba, LeadOutBlocks(), m_blockSize, EmptyBlockEncoder(), kLeadOut);
}

// The returned function captures this writer and must not outlive it. It fills just the bytes
// behind the sector and leaves the main channel as it finds it.
RawWriter::FillBlock RawWriter::EmptyBlockEncoder() {
    return [this](int32_t lba, ByteSpan block) {
        m_encoder.EncodeBlocks(lba, block.subspan(kRawSectorSize), 1);
    };
}

// Once a piece has been obtained, its buffer goes back to the ring whether or not the write
// succeeds. `done` also advances after a failed write, which does no harm because WriteSession
// stops on the returned error.
HRESULT RawWriter::WriteProgramPiece(BlockRing& ring, uint64_t& done) {
    Trace("Try to wait signal to consume buffer");
    Piece piece;
    const HRESULT ready = ring._GetReadyBlock(piece);
    if (ready == E_FAIL)
        Trace("Wait buffer time out");
    RETURN_IF_FAILED(ready);
    Trace("Get signal to consume buffer");

    const ConstByteSpan data = Encode(piece);
    Trace("===Try to write data ()");
    Trace("Ex_WriteData()");
    const HRESULT written = Send(data, piece.lba, piece.blocks);
    Trace("Try to Return Consume Buffer");
    ring.ReturnConsumeBuf();
    Trace("Ok to Return Consume Buffer");
    Trace(SUCCEEDED(written) ? "Ok to write data" : "Fail to write data");
    done += piece.blocks;
    return written;
}

// Source and target have different strides when the source has no sub-channel. With 2352-byte
// sources and a 96-byte sub-channel, block 2 is read at 4704 and stored at 4896. The result points
// into m_staging, so the next call overwrites it.
ConstByteSpan RawWriter::Encode(const Piece& piece) {
    const ByteSpan data = m_staging.Span().first(size_t{piece.blocks} * m_blockSize);
    for (uint32_t index = 0; index < piece.blocks; ++index) {
        const ConstByteSpan source =
            piece.data.subspan(size_t{index} * piece.format.Size(), piece.format.Size());
        const ByteSpan block = data.subspan(size_t{index} * m_blockSize, m_blockSize);
        StoreBytes(block, 0, source.first(kRawSectorSize));
        // Data sectors lie scrambled on a disc and audio does not, and in raw mode the host has to
        // do the scrambling.
        if (piece.blockType != BLOCKTYPE_AUDIO)
            ApplyScrambler(block.first<kRawSectorSize>());
        m_encoder.EncodeBlocks(piece.lba + static_cast<int32_t>(index), block.subspan(kRawSectorSize), 1);
        // Adds the source's R-W data to the frame just encoded. The mask keeps the source's own P
        // and Q bits from being mixed into the new ones. A source without a sub-channel ends at
        // kRawSectorSize, so the loop does not run.
        for (size_t at = kRawSectorSize; at < source.size(); ++at)
            block[at] |= source[at] & kRWBits;
    }
    return data;
}

} // namespace

HRESULT _BurnRAW(CdBurn& burn) {
    return RawWriter(burn).Run();
}

} // namespace tessaly
