/*
 * Closes an owned Windows handle once; null is skipped, INVALID_HANDLE_VALUE is not.
 */
#pragma once

#include <memory>
#include <windows.h>

namespace tessaly::host {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

using UniqueHandle = std::unique_ptr<void, HandleCloser>;

} // namespace tessaly::host
