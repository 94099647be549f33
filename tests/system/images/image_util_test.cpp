/*
 * Counts, measures, copies, moves and deletes disc images that are split over several files, and
 * checks the folder's contents after each step. The fixture lays down one set in its folder: the
 * parts, a description "a.iso.000" that names them, and a companion "a.iso.adp". Measure asks for
 * the file count and total size together, and EditDescription falsifies the description.
 * Operations on a set act on all of its files or fail and leave them as they were.
 */
#include "tessaly/disc_manager.h"
#include "tessaly/image_util.h"

#include "support/image_files.h"
#include "support/library.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

using testing::ElementsAre;

class ImageUtil : public testing::Test {
protected:
    // The members are initialised before this body runs, so the set is already in the folder.
    ImageUtil() { folder.Write("a.iso.adp", "segments"); }

    /// The count of files, and the size or the failure.
    std::pair<uint32_t, int64_t> Measure(const std::string& image) const {
        // No test expects 99, so a count that the call leaves unwritten shows up.
        uint32_t count = 99;
        uint64_t size = 0;
        EXPECT_EQ(util->GetFileCount(image.c_str(), &count), S_OK);
        const HRESULT result = util->GetTotalSize(image.c_str(), &size);
        return {count, FAILED(result) ? result : static_cast<int64_t>(size)};
    }

    // Replaces the first occurrence of the text. It has to occur in the description, because
    // replace throws if find comes back empty-handed.
    void EditDescription(const std::string& from, const std::string& to) const {
        std::string text = LoadText(path + ".000");
        folder.Write("a.iso.000", text.replace(text.find(from), from.size(), to));
    }

    static std::pair<uint32_t, int64_t> Found(uint32_t count, int64_t size) { return {count, size}; }

    Library library;
    const ComPtr<IXDiscImageUtil> util = library.Create<IXDiscImageUtil>(CLSID_DiscImageUtil);
    TempFolder folder;
    const Bytes content = Noise(250);
    // The first 100 bytes go in "a.iso" itself, the next 100 in ".001" and the last 50 in ".002".
    // The number ".000" is the description and is not counted as a part.
    const std::string path = WriteSet(folder, "a.iso", content, {100, 100, 50});
    const std::vector<std::string> ownFiles = {"a.iso", "a.iso.000", "a.iso.001", "a.iso.002", "a.iso.adp"};
};

TEST_F(ImageUtil, CountsAndSizesOnlyWhatIsComplete) {
    EXPECT_EQ(Measure(path), Found(3, 250));
    EXPECT_EQ(Measure(folder.Path("A.ISO")), Found(3, 250));
    // A part named by itself is a plain file of 100 bytes, not an entry to its set.
    EXPECT_EQ(Measure(path + ".001"), Found(1, 100));
    EXPECT_EQ(Measure(folder.Path("missing")), Found(0, E_FILE_OPEN));
    // One byte more than the description gives for this part. The count still succeeds, since it
    // is the size that looks at the parts.
    folder.Write("a.iso.002", Bytes(51));
    EXPECT_EQ(Measure(path), Found(3, E_FILE_OPEN));
    std::filesystem::remove(path + ".002");
    EXPECT_EQ(Measure(path), Found(3, E_FILE_OPEN));

    // A set with a part missing can still be deleted, along with its description and companion,
    // and deleting what is already gone succeeds.
    EXPECT_EQ(util->DeleteImage(path.c_str()), S_OK);
    EXPECT_THAT(FilesIn(folder.Path()), ElementsAre());
    EXPECT_EQ(util->DeleteImage(path.c_str()), S_OK);
    EXPECT_EQ(util->DeleteImage(nullptr), E_INVALIDARG);
}

TEST_F(ImageUtil, CopiesAndMovesEveryFileOfASet) {
    // The folder "new" does not exist yet, and the "%s" has to stay in the name as it is.
    const std::string copy = folder.Path("new\\100%s.img");
    const std::string moved = folder.Path("new\\c");
    ASSERT_EQ(util->CopyImage(path.c_str(), copy.c_str()), S_OK);
    ASSERT_EQ(util->MoveImage(copy.c_str(), moved.c_str()), S_OK);
    EXPECT_THAT(FilesIn(folder.Path("new")), ElementsAre("c", "c.000", "c.001", "c.002", "c.adp"));
    EXPECT_EQ(Joined({LoadFile(moved), LoadFile(moved + ".001"), LoadFile(moved + ".002")}), content);
    EXPECT_EQ(Measure(moved), Found(3, 250));
    EXPECT_EQ(Measure(path), Found(3, 250));

    ASSERT_EQ(util->MoveImage(folder.Write("plain", Bytes(7)).c_str(), moved.c_str()), S_OK);
    EXPECT_EQ(Measure(moved), Found(1, 7)) << "the description of the replaced set must go";
}

TEST_F(ImageUtil, NoTransferHarmsItsSource) {
    // This is the source under another spelling, so the move succeeds and changes nothing.
    EXPECT_EQ(util->MoveImage(path.c_str(), folder.Path(".\\A.iso").c_str()), S_OK);
    EXPECT_EQ(util->CopyImage(path.c_str(), (path + ".001").c_str()), E_INVALIDARG);
    EXPECT_EQ(util->MoveImage(path.c_str(), folder.Path().c_str()), E_INVALIDARG);
    // The target comes to about 258 characters, which by itself stays below MAX_PATH, 260, but a
    // part's suffix such as ".001" takes it over.
    EXPECT_EQ(
        util->MoveImage(path.c_str(), folder.Path(std::string(258 - folder.Path().size(), 'x')).c_str()),
        E_INVALIDARG);
    EXPECT_EQ(util->DeleteImage(folder.Path("*.001").c_str()), E_INVALIDARG);

    // Sharing mode 0 keeps others from opening or moving the last part, so the move fails when the
    // set is not wholly in use. The files and sizes below must then be as before.
    const HANDLE inUse =
        CreateFileA((path + ".002").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(FAILED(util->MoveImage(path.c_str(), folder.Path("b.iso").c_str())));
    CloseHandle(inUse);
    EXPECT_EQ(FilesIn(folder.Path()), ownFiles);
    EXPECT_EQ(Measure(path), Found(3, 250));
}

TEST_F(ImageUtil, ADescriptionCannotReachOtherFiles) {
    const TempFolder outside;
    // Victim and notes have 50 bytes, the size of the part they stand in for, so their size cannot
    // be the reason for the refusal.
    const std::string victim = outside.Write("victim", Bytes(50));
    const std::string relative =
        "..\\" + std::filesystem::path(outside.Path()).filename().string() + "\\victim";
    folder.Write("notes.txt", Bytes(50));
    std::vector<std::string> files = ownFiles;
    files.push_back("notes.txt");
    const std::pair<std::string, std::string> edits[] = {
        {"=a.iso.002", "=" + relative}, {"=a.iso.002", "=" + victim}, {"=a.iso.002", "=*.002"},
        {"=a.iso.002", "=.."},          {"=a.iso.002", "=notes.txt"}, {"=a.iso.001", "=A.ISO.002"},
        {"TOTALFILE=3", "TOTALFILE=4"},
    };
    for (const auto& [from, to] : edits) {
        // Restores the set, because the previous pass left its edit in the description.
        WriteSet(folder, "a.iso", content, {100, 100, 50});
        EditDescription(from, to);
        EXPECT_EQ(util->CopyImage(path.c_str(), folder.Path("b").c_str()), E_FILE_OPEN) << to;
        EXPECT_EQ(util->MoveImage(path.c_str(), folder.Path("b").c_str()), E_FILE_OPEN) << to;
        EXPECT_EQ(util->DeleteImage(path.c_str()), E_FILE_OPEN) << to;
        // The list also shows that no "b" was left behind.
        EXPECT_EQ(FilesIn(folder.Path()), files) << to;
        EXPECT_THAT(FilesIn(outside.Path()), ElementsAre("victim")) << to;
    }
}

TEST_F(ImageUtil, OnlyADescriptionOfTheImageMakesASet) {
    const TempFolder plain;
    const Bytes image = Noise(2048 * 40);
    const std::string iso = plain.Write("x.iso", image);
    // The second text is a real description, but of "a.iso", so it does not make "x.iso" a set
    // either.
    for (const std::string& other : {std::string("Minutes of the meeting\r\n"), LoadText(path + ".000")}) {
        plain.Write("x.iso.000", other);
        EXPECT_EQ(Measure(iso), Found(1, static_cast<int64_t>(image.size())));
        EXPECT_EQ(library.Create<IQVDiscManager3>(CLSID_OVXDiscManager)->OpenImageFile(iso.c_str(), 0, 0),
                  S_OK);
        EXPECT_EQ(util->CopyImage(iso.c_str(), plain.Path("y.iso").c_str()), S_OK);
        EXPECT_EQ(util->MoveImage(plain.Path("y.iso").c_str(), plain.Path("z.iso").c_str()), S_OK);
        // The unrelated "x.iso.000" is neither copied nor moved along, and the deletion below
        // leaves it too.
        EXPECT_THAT(FilesIn(plain.Path()), ElementsAre("x.iso", "x.iso.000", "z.iso"));
        EXPECT_EQ(LoadFile(plain.Path("z.iso")), image);
        std::filesystem::remove(plain.Path("z.iso"));
    }
    EXPECT_EQ(util->DeleteImage(iso.c_str()), S_OK);
    EXPECT_THAT(FilesIn(plain.Path()), ElementsAre("x.iso.000"));
}

} // namespace
} // namespace tessaly::test
