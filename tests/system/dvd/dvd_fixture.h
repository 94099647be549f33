#pragma once

#include "support/callbacks.h"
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

/// A host's own source of noise, which can break.
class NoiseSource : public host::ComObject<IQVDataSource> {
public:
    NoiseSource(size_t bytes, uint32_t seed) : content(Noise(bytes, seed)) {}

    /// Sources are hand-counted, so this adds no reference.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Open() override;
    HRESULT Close() override;
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    HRESULT GetSize(uint64_t* bytes) override;
    uint32_t GetBlockSize() override { return kBlock; }
    uint32_t GetSourceKind() override { return SOURCEKIND_OTHER; }
    uint32_t GetBlockType() override { return blockType; }
    uint32_t GetSubChannelType() override { return SUBCHANNEL_NONE; }

    Bytes content;
    uint32_t blockType = BLOCKTYPE_MODE1;
    /// From this byte on, a read delivers nothing and gives `resultAtBreak`.
    uint64_t breaksAt = UINT64_MAX;
    HRESULT resultAtBreak = S_OK;
    uint64_t bytesRead = 0;
    bool open = false;

private:
    uint64_t m_position = 0;
};

/// What a medium is left as.
enum class Ending { Finalized, Appendable, OpenSession, Formatted, FormatStopped, Unfinished };
Ending EndingOf(const Medium& medium);

class DvdTest : public testing::Test {
protected:
    DvdTest() { NewSession(); }

    void NewSession();
    IQVTrack& AddTrack(uint32_t blocks);
    NoiseSource& Source() { return m_sources.back(); }

    HRESULT Burn(const Rig& rig, uint32_t flags = 0);
    /// Each drive's own result.
    std::vector<HRESULT> BurnToAll(std::vector<IQVDeviceBase*> agents, uint32_t flags = 0);

    /// Whether every track begins with its source, and has only zeros of padding behind it.
    testing::AssertionResult HoldsSession(const Rig& rig) const;
    /// Whether the drive is idle, unlocked and not in the middle of a recording.
    static testing::AssertionResult IsHandedBack(const Rig& rig);

    Library m_library;
    ProgressRecord m_progress;
    std::deque<NoiseSource> m_sources;
    ComPtr<XOVIBurnFactory> m_factory;
    IQVTrackMgr* m_session = nullptr;
};

} // namespace tessaly::test
