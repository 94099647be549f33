/*
 * Sends the recorder a buffer capacity request and turns the free length in its reply into bytes,
 * whichever unit the reply counts in.
 */
#include "device/write_buffer.h"

#include "cdformat/block_size.h"
#include "runtime/bytes.h"

#include <array>

namespace tessaly {

uint32_t GetFreeBufferBytes(IQVDeviceBase* recorder) {
    constexpr uint32_t kReplySize = 1024;
    constexpr size_t kAlignmentRoom = 128;
    // The reply to READ BUFFER CAPACITY.
    enum : size_t { kDataLength = 0, kBlockFlag = 3, kFreeLength = 8, kShortestData = 8 };

    std::array<uint8_t, kReplySize + kAlignmentRoom> scratch = {};
    uint8_t* buffer = recorder ? recorder->GetDataBuffer(scratch.data()) : nullptr;
    if (!buffer || recorder->ReadBufferCapacity(buffer, kReplySize, TRUE) != TRUE)
        return 0;
    const ByteView reply = ConstByteSpan(buffer, kReplySize);
    if (reply.Be16(kDataLength) < kShortestData)
        return 0;
    // With the flag set the reply counts blocks. The 64-bit unit keeps the product from wrapping
    // before it is clamped to 32 bits.
    const uint64_t unit = reply.Bit(kBlockFlag, 0) ? kDataBlockSize : 1;
    return static_cast<uint32_t>(std::min<uint64_t>(reply.Be32(kFreeLength) * unit, UINT32_MAX));
}

} // namespace tessaly
