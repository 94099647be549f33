#include "runtime/identity.h"

#include <rpc.h>

namespace tessaly {

CXID::CXID() {
    UuidCreate(&m_id);
}

void CXID::SetID(const GUID* id) {
    if (id)
        m_id = *id;
}

bool CXID::IsSameID(IXID& other) const {
    const GUID* id = other.GetID();
    return id && *id == m_id;
}

std::string CXID::IDText() const {
    GUID id = m_id;
    RPC_CSTR converted = nullptr;
    if (UuidToStringA(&id, &converted) != RPC_S_OK)
        return {};
    char text[40] = {};
    lstrcpynA(text, reinterpret_cast<const char*>(converted), sizeof text);
    RpcStringFreeA(&converted);
    return text;
}

} // namespace tessaly
