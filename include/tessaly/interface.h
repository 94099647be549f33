#pragma once

// What every published interface is made of.
//
// Two counting rules are in use, and each interface says which it follows:
//  - COM: co-classes, the host's own objects and sibling components. `QueryInterface` adds a
//    reference.
//  - Hand-counted: agents, sessions, tracks, track records, data sources and logs. They start at a
//    count of 0, `QueryInterface` adds no reference, and the `Release` that leaves the count at 0
//    ends the object. Never release the result of a query on one of these.

#include "tessaly/results.h"

#include <stdint.h>
#include <unknwn.h>

namespace tessaly {

/// The GUID of a text in registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr GUID GuidFromText(const char (&text)[39]) {
    const auto field = [&text](int at, int digits) {
        uint32_t value = 0;
        for (int index = at; index < at + digits; ++index)
            value = value * 16 + (text[index] <= '9' ? text[index] - '0' : (text[index] | 0x20) - 'a' + 10);
        return value;
    };
    GUID guid{field(1, 8), static_cast<uint16_t>(field(10, 4)), static_cast<uint16_t>(field(15, 4)), {}};
    for (int index = 0; index < 8; ++index)
        guid.Data4[index] = static_cast<uint8_t>(field((index < 2 ? 20 : 21) + 2 * index, 2));
    return guid;
}

/// Whether `Interface`, or an interface that it extends, is the one asked for.
template <class Interface>
bool Answers(REFIID iid) {
    if constexpr (requires { typename Interface::Extends; })
        return iid == __uuidof(Interface) || Answers<typename Interface::Extends>(iid);
    else
        return iid == __uuidof(Interface);
}

/// Looks `iid` up in a table of interfaces; null when none answers.
template <class... Interfaces>
void* FindAmong(REFIID iid, Interfaces*... parts) {
    void* found = nullptr;
    static_cast<void>(((Answers<Interfaces>(iid) && (found = parts)) || ...));
    return found;
}

} // namespace tessaly

/// Defines `IID_<name>` and makes `__uuidof(name)` work. Stands before the interface.
#ifdef _MSC_VER
#define TESSALY_INTERFACE(name, text)                                                                        \
    struct __declspec(uuid(text)) name;                                                                      \
    inline constexpr GUID IID_##name = tessaly::GuidFromText(text);
#else
#define TESSALY_INTERFACE(name, text)                                                                        \
    struct name;                                                                                             \
    inline constexpr GUID IID_##name = tessaly::GuidFromText(text);                                          \
    __CRT_UUID_DECL(name, IID_##name.Data1, IID_##name.Data2, IID_##name.Data3, IID_##name.Data4[0],         \
                    IID_##name.Data4[1], IID_##name.Data4[2], IID_##name.Data4[3], IID_##name.Data4[4],      \
                    IID_##name.Data4[5], IID_##name.Data4[6], IID_##name.Data4[7])
#endif
