#pragma once

#include "runtime/com/class_factory.h"

#include <span>
#include <string>

namespace tessaly {

/// A GUID in registry form, upper case, with braces.
std::string GuidText(const GUID& guid);

/// Writes the ProgID and CLSID keys of every class and registers the module's type library.
HRESULT RegisterServer(HMODULE module, std::span<const ClassFactory> classes);
/// Removes what `RegisterServer` wrote; what is not there is no failure.
HRESULT UnregisterServer(std::span<const ClassFactory> classes);

} // namespace tessaly
