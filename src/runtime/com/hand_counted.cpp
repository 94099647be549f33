#include "runtime/com/hand_counted.h"

namespace tessaly {
namespace {

constexpr uint64_t kCountMask = 0x7FFFFFFF;
constexpr uint64_t kLent = 0x80000000;
constexpr int kHoldShift = 32;
constexpr uint64_t kHold = uint64_t{1} << kHoldShift;

/// A host counts the module's holds among the references, as it would with any other holder.
ULONG References(uint64_t state) {
    return static_cast<ULONG>((state & kCountMask) + (state >> kHoldShift));
}

uint64_t AfterRelease(uint64_t state) {
    return (state & kCountMask) > 1 ? state - 1 : state & ~(kCountMask | kLent);
}

} // namespace

void Lifetime::Lend() {
    m_state |= kLent;
}

Lifetime* Lifetime::Of(IUnknown* object) {
    void* lifetime = nullptr;
    return SUCCEEDED(object->QueryInterface(kLookupId, &lifetime)) ? static_cast<Lifetime*>(lifetime)
                                                                   : nullptr;
}

ULONG Lifetime::AddCount() {
    return References(++m_state);
}

ULONG Lifetime::ReleaseCount() {
    uint64_t state = m_state;
    while (!m_state.compare_exchange_weak(state, AfterRelease(state))) {
    }
    state = AfterRelease(state);
    if (state == 0)
        delete this;
    return References(state);
}

void Lifetime::Hold() {
    m_state += kHold;
}

void Lifetime::Drop() {
    if ((m_state -= kHold) == 0)
        delete this;
}

void Lifetime::Abandon() {
    m_state -= kHold;
}

} // namespace tessaly
