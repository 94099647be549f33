#pragma once

#include "model/cdtext/pack_builder.h"
#include "tessaly/session.h"

namespace tessaly {

/// The session's CD-Text for `CXCDTextPackBuilder`. The session must outlive the build.
inline CDTextSource CDTextOf(IQVTrackMgr& session) {
    CDTextSource source;
    session.GetTrackCount(&source.trackCount);
    source.language = [&session](uint32_t block) {
        return session.GetCDTextLanguage(static_cast<int32_t>(block));
    };
    source.item = [&session](uint32_t track, uint32_t block, uint32_t packType) {
        return session.GetCDTextItem(static_cast<int32_t>(track), static_cast<int32_t>(block), packType);
    };
    return source;
}

} // namespace tessaly
