#include "device/mmc/mode_pages.h"

namespace tessaly {
namespace {

constexpr size_t kLengthFieldSize = 2;
constexpr size_t kMediumTypeAt = 2;
constexpr size_t kBlockDescriptorLengthAt = 6;
constexpr size_t kPageHeaderSize = 2;

constexpr size_t kWriteSpeedsAt = 32;
constexpr size_t kWriteSpeedSize = 4;

} // namespace

std::optional<size_t> ModePageOffset(ByteView reply) {
    const size_t size = kLengthFieldSize + reply.Be16(0);
    const size_t offset = kModeHeaderSize + reply.Be16(kBlockDescriptorLengthAt);
    if (size > reply.Size() || offset + kPageHeaderSize > size)
        return std::nullopt;
    return offset;
}

ByteView FindModePage(ByteView reply, uint8_t code) {
    const std::optional<size_t> offset = ModePageOffset(reply);
    if (!offset)
        return {};
    const ByteView page = reply.Sub(0, kLengthFieldSize + reply.Be16(0)).Sub(*offset);
    return page.Bits(0, 0, 6) == code ? page.Sub(0, kPageHeaderSize + page.U8(1)) : ByteView();
}

uint8_t ModeMediumType(ByteView reply) {
    return reply.Be16(0) > 0 ? reply.U8(kMediumTypeAt) : 0;
}

CapabilitiesPage DecodeCapabilitiesPage(ByteView page) {
    CapabilitiesPage decoded{
        .length = page.U8(1),
        .maxReadSpeed = page.Be16(8),
        .maxWriteSpeed = page.Be16(18),
        .currentReadSpeed = page.Be16(14),
        .currentWriteSpeed = page.Be16(20),
        .bufferSize = page.Be16(12),
    };
    for (const ByteView entry : page.Sub(kWriteSpeedsAt).Records(kWriteSpeedSize))
        decoded.writeSpeeds.push_back(entry.Be16(2));
    return decoded;
}

} // namespace tessaly
