#pragma once

#include "sim/scsi/unit.h"

namespace tessaly::sim {

/// One block on a tape; an empty one is a file mark.
using TapeBlock = Bytes;

struct Cartridge {
    /// Everything up to the end of data.
    std::vector<TapeBlock> blocks;
    bool writeProtected = false;
    /// In bytes of data. A write that would pass it fails and stores nothing.
    uint64_t capacity = UINT64_MAX;
    /// A write that ends beyond this many bytes is stored, and reports the approaching end.
    uint64_t earlyWarning = UINT64_MAX;
};

UnitOptions TapeUnitOptions();

/// How a drive answers a read of a block shorter than asked for while SILI is set: SSC lets it be silent,
/// while some drives report the length error all the same.
enum class ShortBlocks { Silent, Reported };

/// A tape drive in variable-block mode (SSC). As on a real one, a write ends the data where it stops.
class TapeDrive : public ScsiUnit {
public:
    /// Starts with an empty cartridge.
    explicit TapeDrive(UnitOptions options = TapeUnitOptions(),
                       ShortBlocks shortBlocks = ShortBlocks::Silent);

    /// Leaves the tape at its beginning.
    void Load(Cartridge cartridge);
    void Unload() { m_cartridge.reset(); }
    /// The loaded cartridge, which a test may damage between two commands.
    Cartridge& Tape() { return m_cartridge.value(); }

    /// The number of blocks and file marks before the head.
    size_t Position() const { return m_position; }
    bool IsLocked() const { return m_locked; }
    bool Compresses() const { return m_compression; }

protected:
    void Dispatch(Request& request) override;

private:
    Cartridge& Loaded();
    uint32_t VariableLength(const Request& request);
    void Read(Request& request);
    void Write(Request& request);
    void WriteFilemarks(Request& request);
    void Append(ByteSpan block, size_t copies);
    void Locate(Request& request);
    void ModeSense(Request& request);
    void ModeSelect(Request& request);

    const ShortBlocks m_shortBlocks;
    std::optional<Cartridge> m_cartridge = Cartridge();
    size_t m_position = 0;
    /// The data bytes before the head.
    uint64_t m_offset = 0;
    bool m_locked = false;
    bool m_compression = false;
};

} // namespace tessaly::sim
