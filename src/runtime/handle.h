#pragma once

#include <memory>
#include <type_traits>
#include <windows.h>

namespace tessaly {

template <auto Close>
struct CloseWith {
    template <class Resource>
    void operator()(Resource* resource) const {
        Close(resource);
    }
};

template <class Handle, auto Close>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, CloseWith<Close>>;

using UniqueHandle = Owned<HANDLE, CloseHandle>;
using UniqueFind = Owned<HANDLE, FindClose>;
using UniqueKey = Owned<HKEY, RegCloseKey>;
using UniqueLibrary = Owned<HMODULE, FreeLibrary>;

/// For the calls that report failure with INVALID_HANDLE_VALUE, so that an empty owner means failure.
inline HANDLE ValidOrNull(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

} // namespace tessaly
