#pragma once

#include "tessaly/host/transport.h"

#include <cstdint>

namespace tessaly::sim {

enum class SenseKey : uint8_t {
    NoSense = 0x0,
    NotReady = 0x2,
    MediumError = 0x3,
    HardwareError = 0x4,
    IllegalRequest = 0x5,
    UnitAttention = 0x6,
    DataProtect = 0x7,
    BlankCheck = 0x8,
    AbortedCommand = 0xB,
    VolumeOverflow = 0xD,
};

struct Sense {
    SenseKey key = SenseKey::NoSense;
    uint8_t asc = 0;
    uint8_t ascq = 0;

    bool operator==(const Sense&) const = default;
};

/// Named as in the SPC and MMC tables of additional sense codes.
namespace sense {
inline constexpr Sense kNone{};
inline constexpr Sense kBecomingReady{SenseKey::NotReady, 0x04, 0x01};
inline constexpr Sense kFormatInProgress{SenseKey::NotReady, 0x04, 0x04};
inline constexpr Sense kOperationInProgress{SenseKey::NotReady, 0x04, 0x07};
inline constexpr Sense kLongWriteInProgress{SenseKey::NotReady, 0x04, 0x08};
inline constexpr Sense kNoMedium{SenseKey::NotReady, 0x3A, 0x00};
inline constexpr Sense kNoMediumTrayClosed{SenseKey::NotReady, 0x3A, 0x01};
inline constexpr Sense kNoMediumTrayOpen{SenseKey::NotReady, 0x3A, 0x02};
inline constexpr Sense kWriteError{SenseKey::MediumError, 0x0C, 0x00};
inline constexpr Sense kUnrecoveredReadError{SenseKey::MediumError, 0x11, 0x00};
inline constexpr Sense kInternalFailure{SenseKey::HardwareError, 0x44, 0x00};
inline constexpr Sense kParameterListLength{SenseKey::IllegalRequest, 0x1A, 0x00};
inline constexpr Sense kInvalidOpcode{SenseKey::IllegalRequest, 0x20, 0x00};
inline constexpr Sense kAddressOutOfRange{SenseKey::IllegalRequest, 0x21, 0x00};
inline constexpr Sense kInvalidAddressForWrite{SenseKey::IllegalRequest, 0x21, 0x02};
inline constexpr Sense kInvalidFieldInCdb{SenseKey::IllegalRequest, 0x24, 0x00};
inline constexpr Sense kInvalidFieldInParameters{SenseKey::IllegalRequest, 0x26, 0x00};
inline constexpr Sense kCommandSequenceError{SenseKey::IllegalRequest, 0x2C, 0x00};
inline constexpr Sense kCannotReadIncompatibleFormat{SenseKey::IllegalRequest, 0x30, 0x02};
inline constexpr Sense kCannotWriteIncompatibleFormat{SenseKey::IllegalRequest, 0x30, 0x05};
inline constexpr Sense kCannotFormatIncompatibleMedium{SenseKey::IllegalRequest, 0x30, 0x06};
inline constexpr Sense kMediumNotFormatted{SenseKey::IllegalRequest, 0x30, 0x10};
inline constexpr Sense kSavingNotSupported{SenseKey::IllegalRequest, 0x39, 0x00};
inline constexpr Sense kRemovalPrevented{SenseKey::IllegalRequest, 0x53, 0x02};
inline constexpr Sense kIllegalModeForTrack{SenseKey::IllegalRequest, 0x64, 0x00};
inline constexpr Sense kIncompleteTrackInSession{SenseKey::IllegalRequest, 0x72, 0x03};
inline constexpr Sense kNoMoreTrackReservations{SenseKey::IllegalRequest, 0x72, 0x05};
inline constexpr Sense kMediumChanged{SenseKey::UnitAttention, 0x28, 0x00};
inline constexpr Sense kPowerOnOrReset{SenseKey::UnitAttention, 0x29, 0x00};
inline constexpr Sense kModeParametersChanged{SenseKey::UnitAttention, 0x2A, 0x01};
inline constexpr Sense kWriteProtected{SenseKey::DataProtect, 0x27, 0x00};
inline constexpr Sense kDataPhaseError{SenseKey::AbortedCommand, 0x4B, 0x00};
} // namespace sense

/// A CHECK CONDITION with fixed-format sense data.
host::Reply CheckCondition(Sense sense);

/// Adds the progress indication of the sense-key specific field: a fraction of 65,536.
host::Reply WithProgress(host::Reply reply, uint16_t progress);

/// `sense::kNone` unless the reply is a CHECK CONDITION.
Sense SenseOf(const host::Reply& reply);

/// Thrown by a command's handler to end it; it never leaves `ScsiUnit::Execute`.
struct Refusal {
    host::Reply reply;
    const char* reason;
};

/// `reason` is a literal that tells the reader of the command log which rule was broken.
[[noreturn]] void Refuse(Sense sense, const char* reason);

inline void Require(bool condition, Sense sense, const char* reason) {
    if (!condition)
        Refuse(sense, reason);
}

/// The two commonest refusals: an invalid field in the command block, or in the parameter list.
inline void CheckCdb(bool condition, const char* reason) {
    Require(condition, sense::kInvalidFieldInCdb, reason);
}

inline void CheckList(bool condition, const char* reason) {
    Require(condition, sense::kInvalidFieldInParameters, reason);
}

} // namespace tessaly::sim
