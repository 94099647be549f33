// The whole-image recordings of `IQVDeviceControl`, carried out by Tessaly's own burn class.

#include "drive_object.h"

#include "image_stream.h"
#include "tessaly/agent.h"
#include "tessaly/burn.h"
#include "tessaly/class_ids.h"

namespace tessaly::host {
namespace {

/// Another interface of a hand-counted object, or null.
template <class Interface>
Interface* Borrow(IUnknown* object) {
    // The result code is dropped, and a failed query is meant to show as null. Nothing is released
    // either, because these objects add no reference in QueryInterface; an ordinary COM object
    // would keep one too many.
    Interface* other = nullptr;
    object->QueryInterface(IID_PPV_ARGS(&other));
    return other;
}

/// A burn object and an agent of its own for one recording.
class Recording {
public:
    // Has to succeed before BurnFile or BurnTrack, which use the burner, agent and flags made
    // here. The settings are copied into the agent and the flags, so changing them later does not
    // reach this recording.
    HRESULT Begin(IQVDeviceBase& device, uint32_t flags, const RecordingSettings& settings) {
        if (const HRESULT result = CreateBurnObject(); FAILED(result))
            return result;
        IQVDeviceBase* agent = nullptr;
        if (const HRESULT result = m_burner->CreateDeviceAgent(&device, &agent); FAILED(result))
            return result;
        // Held by the smart pointer before the next check, so each return below releases the
        // agent.
        m_agent = agent;
        // CreateDeviceAgent can succeed and still give no agent, so null is tested before the
        // query. Both cases end as E_NOINTERFACE.
        auto* client = agent ? Borrow<IQVDeviceClient>(agent) : nullptr;
        if (!client)
            return E_NOINTERFACE;
        // Test mode goes to the agent here and into the burn flags below; underrun protection goes
        // to the agent alone.
        client->SetTestWrite(settings.testWrite);
        client->SetBufferUnderrunFree(settings.bufferUnderrunFree);
        // The caller's bits belong to another flag set, so they are translated one by one and the
        // rest are dropped. CONTROLBURN_KEEP_OPEN during a test write gives BURNPARAM_TESTWRITE |
        // BURNPARAM_KEEPDISCOPEN.
        m_burnFlags = (settings.testWrite ? BURNPARAM_TESTWRITE : 0) |
                      (flags & CONTROLBURN_KEEP_OPEN ? BURNPARAM_KEEPDISCOPEN : 0) |
                      (flags & CONTROLBURN_REFORMAT ? BURNPARAM_REFORMATDISC : 0) |
                      (flags & CONTROLBURN_NO_EJECT ? BURNPARAM_DONOTEJECTAFTERBURNING : 0);
        return S_OK;
    }

    HRESULT BurnFile(const char* path, IKCDRProgress* progress) {
        ComPtr<XOVIBurnFactory2> factory;
        const HRESULT result = m_burner.As(&factory);
        return FAILED(result) ? result
                              : factory->BurnImageFile(path, m_agent.Get(), progress, m_burnFlags, 0);
    }

    /// `source` must outlive this object.
    HRESULT BurnTrack(IQVDataSource& source, IKCDRProgress* progress) {
        ComPtr<XOVIBurnDataMgr> sessions;
        ComPtr<XOVIBurnFactory> factory;
        // Plain pointers, because the burner owns the session and the session owns the track;
        // neither is released here.
        IQVTrackMgr* session = nullptr;
        IQVTrack* track = nullptr;
        if (FAILED(m_burner.As(&sessions)) || FAILED(m_burner.As(&factory)))
            return E_NOINTERFACE;
        // Each step needs the pointer from the one before, so the first failure skips the rest and
        // is returned.
        HRESULT result = sessions->CreateBurnData(&session);
        if (SUCCEEDED(result))
            result = session->CreateTrack(&track);
        if (SUCCEEDED(result))
            result = track->SetDataSource(&source);
        if (FAILED(result))
            return result;
        // Keeping the disc open takes both the burn flag and the session mode, so the mode is
        // derived from the flag and the two agree.
        const bool keepOpen = (m_burnFlags & BURNPARAM_KEEPDISCOPEN) != 0;
        Borrow<IQVSessionParameter>(session)->SetMultiSessionMode(keepOpen ? MS_MULTI : MS_FINAL);
        return factory->Burn(session, m_agent.Get(), progress, m_burnFlags, 0);
    }

private:
    /// From the Tessaly.dll that is loaded already, or else from the one beside the program.
    HRESULT CreateBurnObject() {
        // For a DLL that is loaded already this only raises its load count, and FreeLibrary gives
        // that one count back. The search flag leaves out the current directory and PATH.
        m_library.reset(LoadLibraryExA("Tessaly.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
        // The class factory comes straight from the DLL's entry point, so the class need not be
        // registered.
        auto* entry = reinterpret_cast<void*>(m_library ? GetProcAddress(m_library.get(), "DllGetClassObject")
                                                        : nullptr);
        if (!entry)
            return CLASS_E_CLASSNOTAVAILABLE;
        ComPtr<IClassFactory> factory;
        const HRESULT result = reinterpret_cast<decltype(&DllGetClassObject)>(entry)(
            CLSID_OVXBurnCom, IID_PPV_ARGS(factory.GetAddressOf()));
        return FAILED(result) ? result
                              : factory->CreateInstance(nullptr, IID_PPV_ARGS(m_burner.GetAddressOf()));
    }

    // Must stay the first member. Members are destroyed in reverse order, so the agent goes first,
    // then the burner, and the DLL with their code is let go last.
    std::unique_ptr<HINSTANCE__, decltype(&FreeLibrary)> m_library{nullptr, FreeLibrary};
    ComPtr<XOVIDeviceMgr> m_burner;
    ComPtr<IQVDeviceBase> m_agent;
    uint32_t m_burnFlags = 0;
};

// Gives the caller the same code twice, as return value and through `status`, which may be null.
HRESULT Report(HRESULT result, uint32_t* status) {
    if (status)
        *status = static_cast<uint32_t>(result);
    return result;
}

} // namespace

// Any nonzero BOOL counts as on, not just TRUE.
HRESULT DriveObject::SetTestWrite(BOOL on) {
    m_recording.testWrite = on != FALSE;
    return S_OK;
}

HRESULT DriveObject::SetBufferUnderrunFree(BOOL on) {
    m_recording.bufferUnderrunFree = on != FALSE;
    return S_OK;
}

HRESULT DriveObject::BurnImageFile(uint32_t flags, const char* path, IKCDRProgress* progress,
                                   uint32_t* status) {
    Recording recording;
    // A null path is refused before the DLL is loaded or an agent made.
    const HRESULT result = path ? recording.Begin(*this, flags, m_recording) : E_INVALIDARG;
    return Report(FAILED(result) ? result : recording.BurnFile(path, progress), status);
}

HRESULT DriveObject::BurnDataSource(uint32_t flags, IKCDRDataSource* source, IKCDRProgress* progress,
                                    uint32_t* status) {
    // Declared before the recording, so it is destroyed after it, as BurnTrack demands of its
    // source.
    ImageStream stream;
    Recording recording;
    // Attached first, so a source that is refused costs neither a burner nor an agent.
    HRESULT result = source ? stream.Attach(*source) : E_INVALIDARG;
    if (SUCCEEDED(result))
        result = recording.Begin(*this, flags, m_recording);
    return Report(FAILED(result) ? result : recording.BurnTrack(stream, progress), status);
}

} // namespace tessaly::host
