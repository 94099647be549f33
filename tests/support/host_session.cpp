/*
 * Answers interface queries and track lookups for the host-side session and track, with no
 * reference added here.
 */
#include "support/host_session.h"

namespace tessaly::test {

HRESULT SourcelessTrack::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = FindInterface(iid);
    return *object ? S_OK : E_NOINTERFACE;
}

HRESULT SourcelessTrack::GetDataSource(IQVDataSource** source) {
    if (source)
        *source = nullptr;
    return answer;
}

HRESULT HostSession::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = FindInterface(iid);
    // An interface that is not its own comes from the module's session, so calls through that
    // pointer go past this object and its overrides.
    return *object ? S_OK : m_module.QueryInterface(iid, object);
}

HRESULT HostSession::GetTrackCount(uint32_t* count) {
    if (count)
        *count = 1;
    return S_OK;
}

HRESULT HostSession::GetTrack(int32_t index, IQVTrack** track) {
    if (!track)
        return E_POINTER;
    *track = index == 0 ? m_track : nullptr;
    return index == 0 ? S_OK : E_INVALIDARG;
}

} // namespace tessaly::test
