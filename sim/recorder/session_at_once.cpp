#include "sim/recorder/cd_text.h"
#include "sim/recorder/cue_sheet.h"
#include "sim/recorder/layout.h"
#include "sim/recorder/recording.h"
#include "sim/recorder/sub_channel.h"

namespace tessaly::sim {
namespace {

class SessionAtOnce final : public Recording {
public:
    SessionAtOnce(CueSheet sheet, const WriteParameters& parameters, int32_t leadIn)
        : m_sheet(std::move(sheet)), m_parameters(parameters), m_programStart(m_sheet.extents[0].begin) {
        m_next = m_sheet.cdText ? leadIn : SkipGenerated(m_programStart);
        if (m_sheet.cdText)
            m_sheet.extents.insert(m_sheet.extents.begin(), {leadIn, m_programStart, {}, true});
    }

    void Finish(Medium& medium) override {
        if (m_next != m_sheet.leadOut)
            return;
        if (!m_sheet.mcn.empty())
            medium.mcn = m_sheet.mcn;
        if (medium.sessions.empty())
            medium.cdTextPacks = m_text.Packs();
        AddSession(medium, m_sheet.tracks, {m_parameters.sessionFormat, m_sheet.leadOut},
                   m_parameters.multiSession != kNextSessionAllowed);
    }

private:
    void Record(Medium& medium, const Blocks& blocks) override {
        Require(HasBegun() || !m_sheet.cdText || blocks.address == m_next, sense::kInvalidAddressForWrite,
                "the cue sheet announced a lead-in with sub-channel data, which comes first");
        blocks.RequireAddress(m_next);
        blocks.RequireEndBy(m_sheet.leadOut);
        CheckCdb(blocks.data.size() == SizeOfRange(blocks),
                 "the data does not fit the block count and the cue sheet's data forms");

        medium.damage = kUnfinished;
        ByteSpan rest = blocks.data;
        for (int32_t at = blocks.address; blocks.keep && at < blocks.End(); ++at) {
            const CueExtent& extent = *std::ranges::upper_bound(m_sheet.extents, at, {}, &CueExtent::end);
            Store(medium, extent, at, rest.first(extent.BlockSize()));
            rest = rest.subspan(extent.BlockSize());
        }
        m_next = SkipGenerated(blocks.End());
    }

    size_t SizeOfRange(const Blocks& blocks) const {
        size_t size = 0;
        for (const CueExtent& extent : m_sheet.extents) {
            const int32_t count = std::min(extent.end, blocks.End()) - std::max(extent.begin, blocks.address);
            if (count <= 0)
                continue;
            Require(extent.BlockSize() > 0, sense::kInvalidAddressForWrite,
                    "the drive generates these blocks");
            size += count * extent.BlockSize();
        }
        return size;
    }

    int32_t SkipGenerated(int32_t address) const {
        for (const CueExtent& extent : m_sheet.extents) {
            if (extent.begin == address && extent.BlockSize() == 0)
                address = extent.end;
        }
        return address;
    }

    void Store(Medium& medium, const CueExtent& extent, int32_t address, ByteSpan block) {
        const DataForm& form = extent.form;
        if (address < m_programStart) {
            m_text.Add(block);
            return;
        }
        if (form.size > 0)
            medium.StoreSector(address, form.format, block.subspan(form.contentAt, SizeOf(form.format)));
        StoreRwSymbols(medium, address, block.subspan(form.size));
    }

    CueSheet m_sheet;
    WriteParameters m_parameters;
    int32_t m_programStart;
    int32_t m_next;
    CdTextCollector m_text;
};

} // namespace

std::unique_ptr<Recording> BeginSessionAtOnce(const Medium& medium, const WriteParameters& parameters,
                                              ByteSpan cueSheet) {
    Require(IsAppendable(medium) && !medium.HasOpenSession(), sense::kCommandSequenceError,
            "session-at-once needs an empty session");
    return std::make_unique<SessionAtOnce>(ParseCueSheet(cueSheet, medium), parameters, NextLeadIn(medium));
}

} // namespace tessaly::sim
