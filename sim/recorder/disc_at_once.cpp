/*
 * Records a DVD in one gapless run from address 0, and adds the session only if the run has
 * reached exactly the reserved length.
 */
#include "sim/recorder/layout.h"
#include "sim/recorder/recording.h"

namespace tessaly::sim {
namespace {

/// A DVD-R or DVD-RW recorded in one run: exactly the reserved blocks, then the lead-out.
class DiscAtOnce final : public Recording {
public:
    explicit DiscAtOnce(int32_t length) : m_length(length) {}

    void Finish(Medium& medium) override {
        if (m_next == m_length)
            AddSession(medium, {{.reserved = m_length}}, {.leadOut = m_length}, true);
    }

private:
    void Record(Medium& medium, const Blocks& blocks) override {
        blocks.RequireAddress(m_next);
        blocks.RequireBlockSize(cd::kDataSize);
        blocks.RequireEndBy(m_length);
        // Set before data is stored, so a run that stops short leaves the mark on the disc.
        medium.damage = kUnfinished;
        if (blocks.keep)
            medium.StoreBlocks(blocks.address, blocks.data);
        // Advances even when the blocks are not kept, so addresses are checked the same way.
        m_next = blocks.End();
    }

    int32_t m_length;
    int32_t m_next = 0;
};

} // namespace

std::unique_ptr<Recording> BeginDiscAtOnce(const Medium& medium, int32_t length) {
    Require(medium.IsBlank(), sense::kIllegalModeForTrack, "disc-at-once needs a blank disc");
    CheckCdb(length <= medium.capacity, "the reservation exceeds the disc");
    return std::make_unique<DiscAtOnce>(length);
}

} // namespace tessaly::sim
