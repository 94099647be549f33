#include "coclasses/burn_com.h"

#include "model/session/track_manager.h"

namespace tessaly {

HRESULT COVXBurnCom::CreateBurnData(IQVTrackMgr** session) {
    if (!session)
        return Fail(E_POINTER);
    return Guard([&] {
        *session = m_burnData.emplace_back(MakeRef<CXTrackManager>()).Get();
        return S_OK;
    });
}

} // namespace tessaly
