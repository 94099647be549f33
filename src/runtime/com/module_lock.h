#pragma once

#include <atomic>

namespace tessaly {

/// Objects alive plus server locks. The module may be unloaded only at 0.
inline std::atomic<long> ModuleLockCount = 0;

/// Keeps the module loaded while it lives: a part of every object that the module hands out, since
/// a host may call one after it has let go of everything else.
class ModuleLock {
public:
    ModuleLock() { ++ModuleLockCount; }
    ModuleLock(const ModuleLock&) : ModuleLock() {}
    ModuleLock& operator=(const ModuleLock&) { return *this; }
    ~ModuleLock() { --ModuleLockCount; }
};

} // namespace tessaly
