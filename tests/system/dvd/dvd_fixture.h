#pragma once

#include "support/callbacks.h"
#include "support/memory_source.h"
#include "support/rig.h"

#include <gmock/gmock.h>

#include <deque>

namespace tessaly::test {

using sim::Medium;
using sim::Opcode;
using enum sim::MediumKind;

inline constexpr uint32_t kBlock = 2048;
/// More than the module reads ahead.
inline constexpr uint32_t kLongTrack = 128 * 32 + 333;

/// What a medium is left as.
enum class Ending { Finalized, Appendable, OpenSession, Formatted, FormatStopped, Unfinished };
Ending EndingOf(const Medium& medium);

class DvdTest : public testing::Test {
protected:
    DvdTest() { NewSession(); }

    void NewSession();
    IQVTrack& AddTrack(uint32_t blocks);
    MemorySource& Source() { return m_sources.back(); }

    HRESULT Burn(const Rig& rig, uint32_t flags = 0);
    /// Each drive's own result.
    std::vector<HRESULT> BurnToAll(std::vector<IQVDeviceBase*> agents, uint32_t flags = 0);

    /// Whether the percentages never fell within a stage and, once any drive has succeeded, the
    /// recording reached 100 and was followed by the finalizing stage, unless the writer leaves that out.
    testing::AssertionResult ProgressIsTrue(std::span<const HRESULT> results,
                                            bool announcesFinalizing = true) const;
    /// Whether every track begins with its source, and has only zeros of padding behind it.
    testing::AssertionResult HoldsSession(const Rig& rig) const;
    /// Whether the drive is idle, unlocked and not in the middle of a recording.
    static testing::AssertionResult IsHandedBack(const Rig& rig);

    Library m_library;
    ProgressRecord m_progress;
    std::deque<MemorySource> m_sources;
    ComPtr<XOVIBurnFactory> m_factory;
    IQVTrackMgr* m_session = nullptr;
};

} // namespace tessaly::test
