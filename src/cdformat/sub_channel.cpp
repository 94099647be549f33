/*
 * Encodes and decodes the Q channel of one block for two storage forms. `CSubChannel` holds the
 * field logic and reaches the bytes through the virtual `GetQ` and `SetQ`, so the same code serves
 * 16 plain bytes and 96 bytes with one Q bit each. The mode kept beside the data decides what
 * `IsValid` checks. Setters do not refresh the CRC, so `ComputeCRC` belongs after the last change
 * to a Q field.
 */
#include "cdformat/sub_channel.h"

#include "cdformat/crc16.h"
#include "cdformat/rw_symbols.h"

namespace tessaly {
namespace {

constexpr uint8_t kAdrMask = 0x0F;
constexpr uint8_t kControlMask = 0xF0;

/// By `SubChannelMode`.
constexpr uint8_t kAdrOfMode[] = {kAdrPosition, kAdrPosition, kAdrMcn, kAdrIsrc, kAdrSession, 0};

// An ISRC starts with five 6-bit codes and two zero bits, which fill four bytes.
constexpr size_t kIsrcCodes = 5;
constexpr size_t kIsrcCodeBytes = 4;
constexpr unsigned kIsrcCodeBits = 6;
constexpr unsigned kIsrcPadBits = 2;

bool IsDigit(char character) {
    return character >= '0' && character <= '9';
}

bool IsUpperOrDigit(char character) {
    return IsDigit(character) || (character >= 'A' && character <= 'Z');
}

// The 6-bit code is the distance from '0' in ASCII.
uint32_t IsrcCode(char character) {
    if (character >= 'a' && character <= 'z')
        character = static_cast<char>(character - 'a' + 'A');
    // 'A' is 65 - 48 = 17, and 'Z' is 42, which fits six bits. Other characters become 0, the same
    // code as '0'.
    return IsUpperOrDigit(character) ? static_cast<uint32_t>(character - '0') : 0;
}

char IsrcCharacter(uint32_t code) {
    // The remainder keeps the low six bits, so `GetISRC` can pass its whole shifted word. Code 10
    // would be ':', which no ISRC uses, and gives a zero character.
    const auto character = static_cast<char>('0' + code % (1u << kIsrcCodeBits));
    return IsUpperOrDigit(character) ? character : '\0';
}

std::string Padded(std::string_view text, size_t length) {
    std::string padded(text);
    // Also cuts text that is too long, so the digits cannot run into later fields.
    padded.resize(length, '0');
    return padded;
}

SubChannelMode ModeOfAdr(uint8_t adr) {
    switch (adr) {
    case kAdrPosition:
        return SubChannelMode::Position;
    case kAdrMcn:
        return SubChannelMode::Mcn;
    case kAdrIsrc:
        return SubChannelMode::Isrc;
    case kAdrSession:
        return SubChannelMode::Session;
    default:
        return SubChannelMode::Unknown;
    }
}

bool IsTime(uint8_t minute, uint8_t second, uint8_t frame) {
    return minute <= 99 && second < kSecondsPerMinute && frame < kFramesPerSecond;
}

} // namespace

// Writes the whole first byte, which clears the control nibble. A mode outside the table is stored
// but leaves the byte alone.
void CSubChannel::Start(SubChannelMode mode) {
    m_mode = mode;
    if (const auto row = static_cast<size_t>(mode); row < std::size(kAdrOfMode))
        SetQ(kControlAdr, kAdrOfMode[row]);
}

void CSubChannel::Load(ByteView raw) {
    StoreBytes(GetData(), 0, raw.Sub(0, GetSize()).Span());
    // ADR 1 loads as Position; RelativeTime has to be asked for through `Start`.
    m_mode = ModeOfAdr(GetQ(kControlAdr) & kAdrMask);
}

void CSubChannel::ApplyMode(uint8_t adr) {
    m_mode = ModeOfAdr(adr);
    // Replaces the low nibble and keeps the control, unlike `Start`.
    SetQ(kControlAdr, static_cast<uint8_t>((GetQ(kControlAdr) & kControlMask) | (adr & kAdrMask)));
}

void CSubChannel::SetControl(uint8_t value) {
    SetQ(kControlAdr, static_cast<uint8_t>((value & kControlMask) | (GetQ(kControlAdr) & kAdrMask)));
}

void CSubChannel::SetRelativeTime(Msf time) {
    SetMinute(time.minute);
    SetSecond(time.second);
    SetFrame(time.frame);
}

void CSubChannel::SetAbsoluteTime(Msf time) {
    SetAMinute(time.minute);
    SetASecond(time.second);
    SetAFrame(time.frame);
}

uint8_t CSubChannel::GetNumber(QByte field) const {
    const uint8_t byte = GetQ(field);
    // 0x45 gives 45, while the lead-out's 0xAA has nibbles above 9 and comes back as 0xAA.
    return (byte >> 4) > 9 || (byte & 0x0F) > 9 ? byte : BcdToBin(byte);
}

void CSubChannel::SetDigits(size_t first, std::string_view digits) {
    const ByteView text = AsBytes(digits);
    for (size_t i = 0; i < text.Size(); i += 2)
        SetQ(first + i / 2, static_cast<uint8_t>(text.Bits(i, 0, 4) << 4 | text.Bits(i + 1, 0, 4)));
}

std::string CSubChannel::GetDigits(size_t first, size_t count) const {
    std::string digits;
    // Even positions take the high nibble, so 0x12 gives "12". A nibble above 9 gives a character
    // from ':' to '?', which `IsValid` rejects for an MCN.
    for (size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + (GetQ(first + i / 2) >> (i % 2 == 0 ? 4 : 0) & 0x0F));
    return digits;
}

void CSubChannel::SetMCN(std::string_view digits) {
    SetDigits(kTrack, Padded(digits, kMcnLength));
    // Thirteen digits end in the byte before this one, so it is zeroed lest part of an earlier
    // field remain.
    SetQ(kASecond, 0);
}

std::string CSubChannel::GetMCN() const {
    return GetDigits(kTrack, kMcnLength);
}

void CSubChannel::SetISRC(std::string_view code) {
    const std::string text = Padded(code, kIsrcLength);
    uint32_t codes = 0;
    for (size_t i = 0; i < kIsrcCodes; ++i)
        codes = codes << kIsrcCodeBits | IsrcCode(text[i]);
    // Moves the 30 code bits to the top of the word. For "A0000" it becomes 17 << 26 = 0x44000000,
    // stored as 44 00 00 00.
    codes <<= kIsrcPadBits;
    for (size_t i = kIsrcCodeBytes; i-- > 0; codes >>= 8)
        SetQ(kTrack + i, static_cast<uint8_t>(codes));
    SetDigits(kTrack + kIsrcCodeBytes, std::string_view(text).substr(kIsrcCodes));
}

std::string CSubChannel::GetISRC() const {
    uint32_t codes = 0;
    for (size_t i = 0; i < kIsrcCodeBytes; ++i)
        codes = codes << 8 | GetQ(kTrack + i);
    codes >>= kIsrcPadBits;
    std::string text(kIsrcCodes, '\0');
    // The last character is in the lowest six bits once the padding is gone, so the text fills
    // from its end.
    for (size_t i = kIsrcCodes; i-- > 0; codes >>= kIsrcCodeBits)
        text[i] = IsrcCharacter(codes);
    return text + GetDigits(kTrack + kIsrcCodeBytes, kIsrcLength - kIsrcCodes);
}

uint16_t CSubChannel::ExpectedCrc() const {
    // Covers the ten bytes ahead of the CRC, control and ADR included.
    std::array<uint8_t, kCrc> covered;
    for (size_t i = 0; i < covered.size(); ++i)
        covered[i] = GetQ(i);
    const uint16_t crc = CRC16(covered);
    return m_invertsCrc ? static_cast<uint16_t>(~crc) : crc;
}

void CSubChannel::ComputeCRC() {
    const uint16_t crc = ExpectedCrc();
    SetQ(kCrc, static_cast<uint8_t>(crc >> 8));
    SetQ(kCrc + 1, static_cast<uint8_t>(crc));
}

bool CSubChannel::CheckCRC() const {
    return !m_hasCrc || (GetQ(kCrc) << 8 | GetQ(kCrc + 1)) == ExpectedCrc();
}

bool CSubChannel::IsValid() const {
    switch (m_mode) {
    case SubChannelMode::RelativeTime:
        return IsTime(GetMinute(), GetSecond(), GetFrame());
    case SubChannelMode::Position:
        // Track 0 and the lead-out's 0xAA both fail this range.
        return GetTrackNumber() >= 1 && GetTrackNumber() <= kMaxTrackNumber && GetIndex() <= 99 &&
               IsTime(GetMinute(), GetSecond(), GetFrame()) &&
               IsTime(GetAMinute(), GetASecond(), GetAFrame());
    case SubChannelMode::Mcn:
        return std::ranges::all_of(GetMCN(), IsDigit);
    case SubChannelMode::Isrc:
        // The last seven characters come from nibbles, which never give a letter.
        return std::ranges::all_of(GetISRC(), IsUpperOrDigit);
    case SubChannelMode::Unknown:
        return false;
    default:
        return true;
    }
}

CPQSubChannel16::CPQSubChannel16(SubChannelMode mode) : CSubChannel(false) {
    // `Start` calls the virtual `SetQ`, which has no body in the base class. It must therefore run
    // here, once the derived object and its data exist.
    Start(mode);
}

CPQSubChannel16::CPQSubChannel16(ByteView raw) : CSubChannel(false) {
    Load(raw);
}

// Lets a caller holding a base reference get a frame of the same form. A `SetHasCRC(false)` on
// this object does not carry over.
std::unique_ptr<CSubChannel> CPQSubChannel16::CreateFromData(ByteView raw) const {
    return std::make_unique<CPQSubChannel16>(raw);
}

std::unique_ptr<CSubChannel> CPQSubChannel16::Create(SubChannelMode mode) const {
    return std::make_unique<CPQSubChannel16>(mode);
}

void CPQSubChannel16::SetPFlag(bool on) {
    // P has a byte of its own after the twelve Q bytes, so the CRC is unaffected.
    m_data.back() = on ? kPBit : 0;
}

CPWSubChannel96::CPWSubChannel96(SubChannelMode mode) : CSubChannel(true) {
    Start(mode);
}

CPWSubChannel96::CPWSubChannel96(ByteView raw) : CSubChannel(true) {
    Load(raw);
}

std::unique_ptr<CSubChannel> CPWSubChannel96::CreateFromData(ByteView raw) const {
    return std::make_unique<CPWSubChannel96>(raw);
}

std::unique_ptr<CSubChannel> CPWSubChannel96::Create(SubChannelMode mode) const {
    return std::make_unique<CPWSubChannel96>(mode);
}

void CPWSubChannel96::SetPFlag(bool on) {
    // P is repeated in all 96 bytes, and the other seven channels keep their bits.
    for (uint8_t& byte : m_data)
        byte = static_cast<uint8_t>((byte & ~kPBit) | (on ? kPBit : 0));
}

uint8_t CPWSubChannel96::GetQ(size_t index) const {
    unsigned value = 0;
    // Q byte n is spread over frame bytes 8n to 8n + 7, highest bit first; byte 10, the CRC's
    // first, is at 80 to 87.
    for (const uint8_t byte : ConstByteSpan(m_data).subspan(index * 8).first<8>())
        value = value << 1 | ((byte & kQBit) != 0 ? 1 : 0);
    return static_cast<uint8_t>(value);
}

void CPWSubChannel96::SetQ(size_t index, uint8_t value) {
    for (uint8_t& byte : ByteSpan(m_data).subspan(index * 8).first<8>()) {
        // Shifting right by one moves the value's top bit from 0x80 to Q's 0x40. The left shift
        // below then brings up the next bit.
        byte = static_cast<uint8_t>((byte & ~kQBit) | (value >> 1 & kQBit));
        value = static_cast<uint8_t>(value << 1);
    }
}

} // namespace tessaly
