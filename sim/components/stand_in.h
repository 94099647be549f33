#pragma once

// What the stand-ins for the sibling components share: the exports of a COM server, and the report
// of each call to a test's observer.

#include "tessaly/components/class_ids.h"
#include "tessaly/host/com_object.h"

#include <span>
#include <string>

namespace tessaly::sim {

using host::ComPtr;
using host::MakeComObject;

/// Keeps the library's `DllCanUnloadNow` at S_FALSE while it lives.
struct LibraryLock {
    LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    ~LibraryLock();
};

template <class... Interfaces>
class StandIn : public host::ComObject<Interfaces...> {
    LibraryLock m_lock;
};

struct StandInClass {
    const CLSID& id;
    HRESULT (*create)(REFIID iid, void** object);
};

template <class Object>
HRESULT CreateStandIn(REFIID iid, void** object) {
    return MakeComObject<Object>()->QueryInterface(iid, object);
}

/// Each library defines this: the classes that it serves.
std::span<const StandInClass> StandInClasses();

/// Reports a call, written as "Method(argument, argument)". A failure is the observer's wish that
/// the call fail.
HRESULT Called(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The folder of the library, ending in a backslash.
std::string LibraryFolder();

} // namespace tessaly::sim

/// Starts a stand-in's method: reports the call, and returns if the observer fails it.
#define REPORT_CALL(...)                                                                                     \
    do {                                                                                                     \
        if (const HRESULT wish_ = ::tessaly::sim::Called(__VA_ARGS__); FAILED(wish_))                        \
            return wish_;                                                                                    \
    } while (false)
