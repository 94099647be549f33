#pragma once

#include "tessaly/log.h"

TESSALY_INTERFACE(ILogFile, "{D4B1A6E3-72C9-4F05-8B3D-95E0C7A2F618}")
/// The interface of CLSID_LogUtility: one text file, written through the object's `IXLogUtil2` and
/// closed with its last reference. COM counting, for that interface too.
struct ILogFile : IUnknown {
    /// Empties the file unless `append` is set. The other three say what lines and file may carry.
    virtual HRESULT Open(const char* path, BOOL append, BOOL lineNumbers, BOOL timeStamps, BOOL banner) = 0;
};
