#pragma once

#include <string>
#include <windows.h>

// Windows makes this name a macro for one of its drawing functions.
#undef GetObject

namespace tessaly {

struct IXID {
    virtual const GUID* GetID() = 0;
    virtual void* GetObject() = 0;
};

/// An identity by which two interface pointers can be told to belong to one object.
class CXID : public IXID {
public:
    /// A new, unique identity.
    CXID();
    /// A copy of `id`; all zeros for null.
    explicit CXID(const GUID* id) { SetID(id); }

    const GUID* GetID() override { return &m_id; }
    void* GetObject() override { return this; }

    /// Null changes nothing.
    void SetID(const GUID* id);
    bool IsSameID(IXID& other) const;
    /// The identity as logs show it: lower case, without braces.
    std::string IDText() const;

private:
    GUID m_id = {};
};

} // namespace tessaly
