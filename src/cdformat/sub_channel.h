#pragma once

#include "cdformat/block_size.h"
#include "cdformat/msf.h"
#include "runtime/bytes.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace tessaly {

inline constexpr uint32_t kQFrameSize = 12;
inline constexpr uint32_t kPQSubChannelSize = 16;
inline constexpr uint32_t kMcnLength = 13;
inline constexpr uint32_t kIsrcLength = 12;

// Values of a Q frame's ADR, TNO and POINT fields (ECMA-130 section 22.3).
inline constexpr uint8_t kAdrPosition = 1;
inline constexpr uint8_t kAdrMcn = 2;
inline constexpr uint8_t kAdrIsrc = 3;
inline constexpr uint8_t kAdrSession = 5;
inline constexpr uint8_t kMaxTrackNumber = 99;
inline constexpr uint8_t kLeadOutTrack = 0xAA;
inline constexpr uint8_t kPointFirstTrack = 0xA0;
inline constexpr uint8_t kPointLastTrack = 0xA1;
inline constexpr uint8_t kPointLeadOut = 0xA2;
inline constexpr uint8_t kPointNextSession = 0xB0;

/// The P flag of the lead-out block `relative` blocks in: on for 2 seconds, then at 2 Hz (Red Book).
constexpr bool LeadOutPFlag(int32_t relative) {
    constexpr int32_t kHalfPeriod = 19;
    return relative < kPregapFrames || (relative - kPregapFrames) % (2 * kHalfPeriod) < kHalfPeriod;
}

enum class SubChannelMode : int32_t {
    RelativeTime = 0, ///< a position frame of which only the relative time must be valid
    Position = 1,
    Mcn = 2,
    Isrc = 3,
    Session = 4, ///< ADR 5
    Unknown = 5, ///< ADR 0, or one without a meaning
};

/// The sub-channel of one block. Numbers are binary here and BCD in the frame; a setter stores a
/// value above 99 as it is, and a getter so returns a byte that is not BCD.
class CSubChannel {
public:
    virtual ~CSubChannel() = default;

    /// A frame of the same class with a copy of `raw`, its mode taken from the ADR.
    virtual std::unique_ptr<CSubChannel> CreateFromData(ByteView raw) const = 0;
    /// An empty frame of the same class.
    virtual std::unique_ptr<CSubChannel> Create(SubChannelMode mode) const = 0;

    virtual ByteSpan GetData() = 0;
    virtual uint32_t GetSize() const = 0;
    virtual void SetPFlag(bool on) = 0;

    /// Sets the ADR, and the mode that goes with it.
    void ApplyMode(uint8_t adr);
    SubChannelMode GetMode() const { return m_mode; }

    /// Takes the control from the high nibble of `value`.
    void SetControl(uint8_t value);
    uint8_t GetControl() const { return GetQ(kControlAdr) >> 4; }

    void SetTrackNumber(uint32_t number) { SetNumber(kTrack, number); }
    void SetIndex(uint32_t index) { SetNumber(kIndex, index); }
    void SetPoint(uint32_t point) { SetNumber(kIndex, point); }
    void SetMinute(uint32_t minute) { SetNumber(kMinute, minute); }
    void SetSecond(uint32_t second) { SetNumber(kSecond, second); }
    void SetFrame(uint32_t frame) { SetNumber(kFrame, frame); }
    void SetZero(uint32_t value) { SetNumber(kZero, value); }
    void SetAMinute(uint32_t minute) { SetNumber(kAMinute, minute); }
    void SetASecond(uint32_t second) { SetNumber(kASecond, second); }
    void SetAFrame(uint32_t frame) { SetNumber(kAFrame, frame); }
    void SetPMinute(uint32_t minute) { SetAMinute(minute); }
    void SetPSecond(uint32_t second) { SetASecond(second); }
    void SetPFrame(uint32_t frame) { SetAFrame(frame); }
    void SetRelativeTime(Msf time);
    /// In the lead-in these are PMIN, PSEC and PFRAME.
    void SetAbsoluteTime(Msf time);

    uint8_t GetTrackNumber() const { return GetNumber(kTrack); }
    uint8_t GetIndex() const { return GetNumber(kIndex); }
    uint8_t GetMinute() const { return GetNumber(kMinute); }
    uint8_t GetSecond() const { return GetNumber(kSecond); }
    uint8_t GetFrame() const { return GetNumber(kFrame); }
    uint8_t GetAMinute() const { return GetNumber(kAMinute); }
    uint8_t GetASecond() const { return GetNumber(kASecond); }
    uint8_t GetAFrame() const { return GetNumber(kAFrame); }

    /// Thirteen digits.
    void SetMCN(std::string_view digits);
    std::string GetMCN() const;
    /// Five letters or digits, then seven digits.
    void SetISRC(std::string_view code);
    /// Always twelve characters; a code that stands for none gives a zero character.
    std::string GetISRC() const;

    void ComputeCRC();
    /// True when the CRC matches, or the frame has none.
    bool CheckCRC() const;
    void SetHasCRC(bool hasCrc) { m_hasCrc = hasCrc; }

    /// Whether the fields that the mode uses are in range.
    bool IsValid() const;

protected:
    explicit CSubChannel(bool invertsCrc) : m_invertsCrc(invertsCrc) {}
    CSubChannel(const CSubChannel&) = default;
    CSubChannel& operator=(const CSubChannel&) = default;

    void Start(SubChannelMode mode);
    void Load(ByteView raw);

private:
    enum QByte : size_t {
        kControlAdr,
        kTrack,
        kIndex,
        kMinute,
        kSecond,
        kFrame,
        kZero,
        kAMinute,
        kASecond,
        kAFrame,
        kCrc
    };

    virtual uint8_t GetQ(size_t index) const = 0;
    virtual void SetQ(size_t index, uint8_t value) = 0;

    void SetNumber(QByte field, uint32_t value) { SetQ(field, BinToBcd(value)); }
    uint8_t GetNumber(QByte field) const;
    void SetDigits(size_t first, std::string_view digits);
    std::string GetDigits(size_t first, size_t count) const;
    uint16_t ExpectedCrc() const;

    SubChannelMode m_mode = SubChannelMode::Position;
    bool m_hasCrc = true;
    bool m_invertsCrc;
};

/// The 16-byte P-Q form of MMC. Its CRC is not inverted.
class CPQSubChannel16 final : public CSubChannel {
public:
    explicit CPQSubChannel16(SubChannelMode mode = SubChannelMode::Position);
    explicit CPQSubChannel16(ByteView raw);

    std::unique_ptr<CSubChannel> CreateFromData(ByteView raw) const override;
    std::unique_ptr<CSubChannel> Create(SubChannelMode mode) const override;
    ByteSpan GetData() override { return m_data; }
    uint32_t GetSize() const override { return kPQSubChannelSize; }
    void SetPFlag(bool on) override;

private:
    uint8_t GetQ(size_t index) const override { return m_data[index]; }
    void SetQ(size_t index, uint8_t value) override { m_data[index] = value; }

    std::array<uint8_t, kPQSubChannelSize> m_data{};
};

/// The 96-byte form, each byte with one bit of P to W. Its CRC is inverted, as on the disc.
class CPWSubChannel96 final : public CSubChannel {
public:
    explicit CPWSubChannel96(SubChannelMode mode = SubChannelMode::Position);
    explicit CPWSubChannel96(ByteView raw);

    std::unique_ptr<CSubChannel> CreateFromData(ByteView raw) const override;
    std::unique_ptr<CSubChannel> Create(SubChannelMode mode) const override;
    ByteSpan GetData() override { return m_data; }
    uint32_t GetSize() const override { return kSubChannelSize; }
    void SetPFlag(bool on) override;

private:
    uint8_t GetQ(size_t index) const override;
    void SetQ(size_t index, uint8_t value) override;

    std::array<uint8_t, kSubChannelSize> m_data{};
};

} // namespace tessaly
