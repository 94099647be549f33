#pragma once

#include <objbase.h>

namespace tessaly {

/// Has COM initialised on a worker thread for the length of a scope.
class ComApartment {
public:
    ComApartment() : m_entered(SUCCEEDED(CoInitialize(nullptr))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    ~ComApartment() {
        if (m_entered)
            CoUninitialize();
    }

private:
    const bool m_entered;
};

} // namespace tessaly
