#pragma once

#include "runtime/bytes.h"
#include "support/test_data.h"

#include <stdexcept>

namespace tessaly::test {

/// The decoders of one kind of untrusted bytes.
struct FuzzTarget {
    /// Also the name of its folder in findings/.
    const char* name;
    /// Throws when a decoder breaks an invariant.
    void (*check)(ByteView input);
    /// Sound inputs to start from.
    std::vector<Bytes> (*seeds)();
};

extern const FuzzTarget kChannelTarget, kDiscTablesTarget, kDriveRepliesTarget, kImageFilesTarget,
    kMasteringTarget, kMediaFilesTarget, kReportsTarget, kSetDescriptionsTarget;

inline constexpr const FuzzTarget* kFuzzTargets[] = {
    &kChannelTarget,   &kDiscTablesTarget, &kDriveRepliesTarget, &kImageFilesTarget,
    &kMasteringTarget, &kMediaFilesTarget, &kReportsTarget,      &kSetDescriptionsTarget,
};

/// Hands out an input piece by piece, and zeros once it is used up.
class Pieces {
public:
    explicit Pieces(ByteView input) : m_rest(input) {}

    ByteView Take(size_t count) {
        const ByteView piece = m_rest.Sub(0, count);
        m_rest = m_rest.Sub(count);
        return piece;
    }
    uint8_t U8() { return Take(1).U8(0); }
    uint32_t U32() { return Take(4).Be32(0); }
    ByteView Rest() const { return m_rest; }

private:
    ByteView m_rest;
};

inline Bytes CopyOf(ByteView view) {
    return {view.Span().begin(), view.Span().end()};
}

/// The simulated recorder's answers, for every kind of disc, to the command blocks given in hexadecimal.
std::vector<Bytes> RecorderReplies(std::initializer_list<std::string_view> commands);

} // namespace tessaly::test

#define INVARIANT(...)                                                                                       \
    ((__VA_ARGS__) ? void()                                                                                  \
                   : throw std::logic_error(__FILE__ ":" + std::to_string(__LINE__) + ": " #__VA_ARGS__))
