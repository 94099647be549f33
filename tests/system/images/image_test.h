/*
 * Gives the image tests a burn factory, an empty session and a temporary folder to work in. A test
 * fills the session with AddTrack, writes it to path with WriteSession and may read the result
 * back through Open.
 */
#pragma once

#include "support/callbacks.h"
#include "support/image_files.h"
#include "support/library.h"
#include "support/wav_file.h"
#include "tessaly/burn.h"
#include "tessaly/disc_manager.h"

#include <gmock/gmock.h>

namespace tessaly::test {

class ImageTest : public testing::Test {
protected:
    ImageTest() { Require(As<XOVIBurnDataMgr>(factory)->CreateBurnData(&session)); }

    /// Adds a track to the session, read from a file "sourceN".
    IQVTrack& AddTrack(uint32_t blockType, const Bytes& content) {
        IQVTrack* track = nullptr;
        Require(session->CreateTrack(&track));
        // Numbers start at 1, so the first track reads "source1", a name that tests use to reach
        // the file.
        const std::string file = folder.Write("source" + std::to_string(++m_tracks),
                                              blockType == BLOCKTYPE_AUDIO ? MakeWav(content) : content);
        Require(track->SetSourceFile(file.c_str(), blockType, SUBCHANNEL_NONE));
        return *track;
    }

    HRESULT WriteSession(uint32_t options = 0, uint32_t burnFlags = 0) {
        return factory->WriteImageFile(session, path.c_str(), &progress, 0, burnFlags, options);
    }

    ComPtr<IQVDiscManager3> Open(const std::string& image) const {
        auto manager = library.Create<IQVDiscManager3>(CLSID_OVXDiscManager);
        Require(manager->OpenImageFile(image.c_str(), 0, 0));
        return manager;
    }

    // The order of these members matters: factory is created from library and path from folder,
    // and factory must be released before library goes.
    Library library;
    TempFolder folder;
    ProgressRecord progress;
    const ComPtr<XOVIBurnFactory4> factory = library.Create<XOVIBurnFactory4>(CLSID_OVXBurnCom);
    IQVTrackMgr* session = nullptr;
    const std::string path = folder.Path("image.ixb");

private:
    int m_tracks = 0;
};

} // namespace tessaly::test
