#pragma once

#include "runtime/com/class_factory.h"

#include <span>

namespace tessaly {

/// The classes that the module creates and registers.
std::span<ClassFactory> ObjectMap();

} // namespace tessaly
