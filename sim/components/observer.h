#pragma once

#include "tessaly/results.h"

namespace tessaly::sim {

/// Sees every call that reaches a stand-in component. A failing result becomes the call's result.
struct CallObserver {
    virtual HRESULT OnCall(const char* call) = 0;
};

/// Every stand-in exports a function of this name and type; null removes the observer.
inline constexpr char kObserveExport[] = "ObserveCalls";
using ObserveFunction = void (*)(CallObserver* observer);

} // namespace tessaly::sim
