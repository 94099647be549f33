#include "runtime/error.h"

namespace tessaly {

std::atomic<HRESULT> ModuleLastError = S_OK;

HRESULT Fail(HRESULT code) {
    ModuleLastError.store(code, std::memory_order_relaxed);
    return code;
}

} // namespace tessaly
