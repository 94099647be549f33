#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

inline constexpr int32_t kFramesPerSecond = 75;
inline constexpr int32_t kSecondsPerMinute = 60;
inline constexpr int32_t kFramesPerMinute = kFramesPerSecond * kSecondsPerMinute;
/// The frames from 00:00:00 to LBA 0, which is also the standard length of a pregap.
inline constexpr int32_t kPregapFrames = 2 * kFramesPerSecond;

/// A time code in binary, not BCD.
struct Msf {
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t frame = 0;

    bool operator==(const Msf&) const = default;
};

/// Does not check that the nibbles are decimal.
constexpr uint8_t BcdToBin(uint8_t bcd) {
    return static_cast<uint8_t>((bcd & 0x0F) + 10 * (bcd >> 4));
}

/// A value above 99 is returned unchanged, as a byte.
constexpr uint8_t BinToBcd(uint32_t value) {
    return static_cast<uint8_t>(value > 99 ? value : (value / 10) << 4 | value % 10);
}

/// Minutes from 90 up are lead-in addresses, which are negative, unless `noWrap` is set.
int32_t MsfToLba(uint32_t minute, uint32_t second, uint32_t frame, bool noWrap = false);

/// Lead-in addresses give the minutes 90 to 99, and one before 90:00:00 gives FF FF FF.
Msf LbaToMsf(int32_t lba);

/// A number of frames as a duration: without the 150 frames before LBA 0.
Msf LbaToMsfAbsolute(uint32_t count);

/// A time code together with the LBA that it stands for.
struct CXMsfTime {
    uint32_t minute = 0;
    uint32_t second = 0;
    uint32_t frame = 0;
    int32_t lba = 0;

    /// Zeroes all four fields, which is no consistent time.
    void Clear() { *this = {}; }
    void SetMsf(uint32_t newMinute, uint32_t newSecond, uint32_t newFrame);
    void SetLba(int32_t newLba);
    void UpdateFromLba();
    void Add(const CXMsfTime& a, const CXMsfTime& b) { SetLba(a.lba + b.lba); }
    void Subtract(const CXMsfTime& a, const CXMsfTime& b) { SetLba(a.lba - b.lba); }

    /// "MM:SS:FF".
    std::string Format() const;
};

} // namespace tessaly
