#pragma once

#include "tessaly/burn.h"
#include "tessaly/class_ids.h"
#include "tessaly/host/create_object.h"
#include "tessaly/host/device_object.h"

namespace example {

using tessaly::host::ComPtr;

/// Throws, with the step and the name of the result, when `result` is a failure.
void Check(HRESULT result, const char* step);

/// An object of the Tessaly.dll beside the program, or of another library there; no registration is needed.
template <class Interface>
ComPtr<Interface> Create(const CLSID& classId, const char* library = "Tessaly.dll") {
    ComPtr<Interface> object;
    Check(tessaly::host::CreateObject(classId, IID_PPV_ARGS(object.GetAddressOf()), library),
          ("loading " + std::string(library)).c_str());
    return object;
}

/// Another interface of one of Tessaly's classes.
template <class Interface, class Object>
ComPtr<Interface> Query(const ComPtr<Object>& object) {
    ComPtr<Interface> other;
    Check(object.As(&other), "asking for an interface");
    return other;
}

/// Another interface of an agent or a session. These add no reference, so it is not released.
template <class Interface>
Interface* Borrow(IUnknown* object) {
    Interface* other = nullptr;
    Check(object->QueryInterface(IID_PPV_ARGS(&other)), "asking for an interface");
    return other;
}

/// Tessaly's agent for the drive behind a transport.
ComPtr<IQVDeviceBase> CreateAgent(const std::shared_ptr<tessaly::host::Transport>& transport,
                                  const std::string& driveName);

} // namespace example
