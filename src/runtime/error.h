#pragma once

#include "tessaly/results.h"

#include <atomic>
#include <new>
#include <utility>

namespace tessaly {

/// The last failure of any thread in the module. A success never clears it.
extern std::atomic<HRESULT> ModuleLastError;

/// Stores `code` as the last error and returns it.
HRESULT Fail(HRESULT code);

/// Passes a result on, storing it as the last error when it is a failure.
inline HRESULT Record(HRESULT result) {
    return FAILED(result) ? Fail(result) : result;
}

/// The result of a call that hands out an object, such as a host's `GetTrack`: a success that hands
/// out none is E_INVALIDARG. `object` is taken by reference, so that it is read after the call.
template <class Object>
HRESULT Required(HRESULT result, Object* const& object) {
    return SUCCEEDED(result) && !object ? Fail(E_INVALIDARG) : result;
}

/// A result in the type that "%x" prints.
constexpr unsigned Code(HRESULT result) {
    return static_cast<unsigned>(result);
}

/// Runs the body of a COM method or a thread, turning an exception into a result.
template <class Body>
HRESULT Guard(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return Fail(E_OUTOFMEMORY);
    } catch (...) {
        return Fail(E_FAIL);
    }
}

/// Runs an action on every way out of a scope, unless dismissed.
template <class Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : m_action(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit() {
        if (m_armed) {
            Guard([this] {
                m_action();
                return S_OK;
            });
        }
    }

    void Dismiss() { m_armed = false; }

private:
    Action m_action;
    bool m_armed = true;
};

/// Writes an optional output of a COM method.
template <class Output, class Value>
void SetOptional(Output* output, const Value& value) {
    if (output)
        *output = static_cast<Output>(value);
}

} // namespace tessaly

#define RETURN_IF_FAILED(...)                                                                                \
    do {                                                                                                     \
        if (const HRESULT failure_ = (__VA_ARGS__); FAILED(failure_))                                        \
            return ::tessaly::Fail(failure_);                                                                \
    } while (false)
