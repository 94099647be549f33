#pragma once

#include "support/callbacks.h"
#include "support/image_files.h"
#include "support/library.h"
#include "tessaly/authoring.h"

#include <gmock/gmock.h>

#include <deque>

namespace tessaly::test {

using Texts = std::vector<std::string>;

inline constexpr size_t kPageBytes = 720 * 576 * 3;

/// A 24-bit BMP file with `gap` bytes between its headers and its pixels.
Bytes MakeBmp(int32_t width, int32_t height, const Bytes& pixels, uint32_t gap = 0);

class AuthoringTest : public testing::Test {
protected:
    AuthoringTest();

    /// A title with one item for each text, which serves as its name and as its picture's path.
    AuthoringTitle& AddTitle(const Texts& texts);
    /// These two write into `output`.
    HRESULT AuthorVideo();
    HRESULT CreateImage();

    /// The components' calls that match, with the two folders written as "W" and "O".
    Texts Calls(const std::string& prefix = "") const;
    testing::AssertionResult NothingIsLeft() const;

    CallJournal journal{"chorusmill.dll", "drivelane.dll", "glyphcast.dll",
                        "imagepour.dll",  "pixdecode.dll", "vobsmith.dll"};
    Library library;
    TempFolder work;
    TempFolder output;
    ProgressRecord progress;
    std::deque<std::vector<AuthoringItem>> items;
    std::vector<AuthoringTitle> titles;
    PageNumberStyle pageNumber = {
        .backgroundColor = 0x402010, .textColor = 0xC0C0C0, .option4 = 24, .alignment = 1};
    AuthoringParams params = {};
    ComPtr<XOVIBurnFactoryEx2> video = library.Create<XOVIBurnFactoryEx2>(CLSID_OVXBurnCom);
};

} // namespace tessaly::test
