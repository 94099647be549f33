#pragma once

#include "tessaly/interface.h"

namespace tessaly::host {

/// Creates an object of `classId` from `library` without registration: loads the library from the
/// program's folder or the system's, asks its `DllGetClassObject` for a class factory and has that make
/// the object. The library stays loaded until the program ends; keep Tessaly.dll's file name, under which
/// it finds its own classes. A library that cannot be loaded gives its Windows error, one without the
/// export CLASS_E_CLASSNOTAVAILABLE.
HRESULT CreateObject(const CLSID& classId, REFIID iid, void** object, const char* library = "Tessaly.dll");

} // namespace tessaly::host
