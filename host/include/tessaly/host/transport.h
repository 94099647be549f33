#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tessaly::host {

enum class Direction { None, In, Out };

struct Command {
    std::span<const uint8_t> cdb;
    Direction direction = Direction::None;
    std::span<uint8_t> data;
    uint32_t timeoutSeconds = 60;
};

enum class Status {
    Good,
    CheckCondition,
    Busy,
    Undelivered, ///< the command never reached the unit, or its answer never came back
};

struct Reply {
    Status status = Status::Good;
    /// How many bytes of the command's data were moved.
    uint32_t transferred = 0;
    /// Sense data in either format of SPC, valid with `Status::CheckCondition`.
    std::array<uint8_t, 32> sense{};
};

struct ScsiAddress {
    uint32_t adapter = 0;
    uint32_t target = 0;
    uint32_t unit = 0;
};

/// Carries command blocks to one drive: a block and a buffer in, a status and sense data out.
class Transport {
public:
    virtual ~Transport() = default;

    /// Commands are delivered only between a successful `Open` and `Close`.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual Reply Execute(const Command& command) = 0;

    /// The most bytes that one command can move.
    virtual uint32_t MaxTransfer() const = 0;
    virtual ScsiAddress Address() const = 0;
    /// The same text for every transport to one drive, and another for any other drive.
    virtual std::string Identity() const = 0;
};

} // namespace tessaly::host
