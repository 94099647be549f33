/*
 * Implements the fixture shared by the authoring tests, and the bitmaps they feed in. AddTitle
 * builds the description that `params` points to, the job helpers pass it to the library, and
 * Calls and NothingIsLeft inspect what the job did. The description consists of raw pointers into
 * the fixture's own containers, so these must outlive each job.
 */
#include "authoring_test.h"

namespace tessaly::test {

Bytes MakeBmp(int32_t width, int32_t height, const Bytes& pixels, uint32_t gap) {
    // The pixels start after the two headers, 14 + 40 = 54 bytes, and the gap. The gap is filled
    // with 0xEE so that a reader which ignores this offset gets wrong pixels. The caller pads the
    // rows to four bytes.
    const BITMAPFILEHEADER file = {.bfType = 0x4D42, .bfOffBits = 54 + gap};
    const BITMAPINFOHEADER info = {sizeof info, width, height, 1, 24};
    const auto bytesOf = [](const auto& header) {
        const auto* first = reinterpret_cast<const uint8_t*>(&header);
        return Bytes(first, first + sizeof header);
    };
    return Joined({bytesOf(file), bytesOf(info), Bytes(gap, 0xEE), pixels});
}

AuthoringTest::AuthoringTest() {
    params.menu = {.backgroundColor = 0x402010,
                   .textColor = 0xFFFFFF,
                   .highlightBackgroundColor = 0x30C0F0,
                   .option4 = 36,
                   .highlightOption4 = 36,
                   .pageNumberStyle = &pageNumber};
}

AuthoringTitle& AuthoringTest::AddTitle(const Texts& texts) {
    // `items` is a deque, so adding a title leaves the earlier lists where the titles point to
    // them.
    std::vector<AuthoringItem>& list = items.emplace_back();
    for (const std::string& text : texts) {
        AuthoringItem& item = list.emplace_back();
        // copy() adds no terminator. The item starts out zeroed, so a text shorter than the field
        // is still terminated.
        text.copy(item.name, sizeof item.name);
        text.copy(item.picturePath, sizeof item.picturePath);
    }
    titles.push_back({.itemCount = static_cast<int32_t>(list.size()), .items = list.data(), .name = "Title"});
    params.titleCount = static_cast<int32_t>(titles.size());
    // `titles` may move when it grows, so the pointer is set anew. For the same reason a returned
    // reference is good until the next AddTitle.
    params.titles = titles.data();
    return titles.back();
}

HRESULT AuthoringTest::AuthorVideo() {
    return video->AuthorDVDVideo(&params, output.Path().c_str(), work.Path().c_str(), 0, 0, &progress);
}

HRESULT AuthoringTest::CreateImage() {
    return video->CreateAuthoredImage(&params, output.Path("image").c_str(), "Text", work.Path().c_str(),
                                      0x10, 7, &progress);
}

Texts AuthoringTest::Calls(const std::string& prefix) const {
    Texts calls;
    for (std::string call : journal.Calls()) {
        for (const auto& [folder, letter] : {std::pair(work.Path(), "W"), std::pair(output.Path(), "O")}) {
            // Replaces each occurrence, as a call may name a folder twice. The prefix is compared
            // after that, so it may contain the short "W" or "O".
            for (size_t at = 0; (at = call.find(folder)) != std::string::npos;)
                call.replace(at, folder.size(), letter);
        }
        if (call.starts_with(prefix))
            calls.push_back(call);
    }
    return calls;
}

testing::AssertionResult AuthoringTest::NothingIsLeft() const {
    if (const Texts files = FilesIn(work.Path()); !files.empty())
        return testing::AssertionFailure() << files.front() << " is left in the work folder";
    // One reference to the callback is the fixture's own; a higher count means that a component
    // kept one.
    if (!journal.AllReleased() || progress.References() != 1)
        return testing::AssertionFailure() << "a component or the callback is still referenced";
    return testing::AssertionSuccess();
}

} // namespace tessaly::test
