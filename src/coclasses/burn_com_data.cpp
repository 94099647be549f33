/*
 * Creates a track manager, keeps its reference in m_burnData and hands the caller a pointer to it.
 */
#include "coclasses/burn_com.h"

#include "model/session/track_manager.h"

namespace tessaly {

HRESULT COVXBurnCom::CreateBurnData(IQVTrackMgr** session) {
    return Guard([&] {
        SetOptional(session, m_burnData.emplace_back(MakeRef<CXTrackManager>()).Get());
        return S_OK;
    });
}

} // namespace tessaly
