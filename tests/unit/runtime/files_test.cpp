/*
 * Covers the file layer: error translation, folder operations through the shell, the file class,
 * delayed flushing, long paths and growing buffers. The tests work on real files in temporary
 * folders that they fill themselves. Results matter as much as effects: an operation that fails
 * has to return a failure of its own kind and leave other files alone.
 */
#include "runtime/files.h"

#include "runtime/buffer.h"
#include "runtime/win32_file.h"
#include "runtime/write_behind.h"
#include "support/test_data.h"

namespace tessaly::test {
namespace {

TEST(Files, WindowsErrorsBecomeResults) {
    const std::pair<DWORD, HRESULT> cases[] = {{0, S_OK},           {1, E_SYSTEM_ERROR}, {2, E_FILE_OPEN},
                                               {3, E_FILE_OPEN},    {4, E_FILE_OPEN},    {8, E_OUTOFMEMORY},
                                               {14, E_OUTOFMEMORY}, {39, E_DISK_FULL},   {112, E_DISK_FULL}};
    for (const auto& [error, result] : cases) {
        SetLastError(error);
        EXPECT_EQ(HResultFromLastError(), result) << error;
        // For errors 0 and 1 the translation has nothing specific to say, so the caller's own
        // result is used. For the others the translated one wins: error 112 gives E_DISK_FULL even
        // though a write failed.
        EXPECT_EQ(FileFailure(E_FILE_WRITE), error <= 1 ? E_FILE_WRITE : result) << error;
    }
}

TEST(Files, TellFilesFromFolders) {
    const TempFolder folder;
    folder.Write("a.txt", std::string(50, 'a'));
    folder.Write("b.bin", "");
    folder.Write("sub/c.txt", "ccc");
    EXPECT_TRUE(FileExists(folder.Path("a.txt")));
    EXPECT_FALSE(FileExists(folder.Path("sub")));
    EXPECT_TRUE(FolderExists(folder.Path("sub")));
    EXPECT_FALSE(FolderExists(folder.Path("a.txt")));
    // A bare drive without a backslash counts as a folder.
    EXPECT_TRUE(FolderExists("C:"));
    EXPECT_TRUE(IsFolderWritable(folder.Path()));
    EXPECT_FALSE(IsFolderWritable(folder.Path("missing")));
    // Two, because neither the folder sub nor the file inside it is counted.
    EXPECT_EQ(CountFilesInFolder(folder.Path(), "*.*"), 2u);
    // The size is added to what the variable holds and includes subfolders: 100 + 50 + 0 + 3 =
    // 153.
    uint64_t total = 100;
    EXPECT_TRUE(GetFolderSize(folder.Path(), total));
    EXPECT_EQ(total, 153u);
}

TEST(Files, CopyMoveAndDeleteWholeFolders) {
    const TempFolder folder;
    folder.Write("from/plain", "1");
    folder.Write("from/sub/deep.txt", "2");
    folder.Write("to/stale.txt", "3");
    // The folders new and new/er do not exist yet; the copy has to create them.
    EXPECT_EQ(CopyPath(folder.Path("from/plain"), folder.Path("new/er/copy")), S_OK);
    EXPECT_EQ(RenamePath(folder.Path("new/er/copy"), folder.Path("new/er/renamed")), S_OK);
    EXPECT_EQ(LoadText(folder.Path("new/er/renamed")), "1");

    // With true the target is emptied first, so stale.txt must vanish. The move below passes false
    // and adds to a folder already in use.
    EXPECT_EQ(CopyFolderContents(folder.Path("from"), folder.Path("to"), true), S_OK);
    EXPECT_FALSE(FileExists(folder.Path("to/stale.txt")));
    EXPECT_EQ(MoveFolderContents(folder.Path("to"), folder.Path("new"), false), S_OK);
    EXPECT_EQ(LoadText(folder.Path("new/plain")) + LoadText(folder.Path("new/sub/deep.txt")), "12");

    for (const char* name : {"new", "to", "never there"}) {
        // The trailing backslash must be tolerated, and deleting a folder that does not exist
        // counts as success.
        EXPECT_EQ(DeleteFolderTree(folder.Path(name) + "\\"), S_OK) << name;
        EXPECT_FALSE(FolderExists(folder.Path(name))) << name;
    }
}

TEST(Files, AMoveThatChangesOnlyTheCaseOfANameSucceeds) {
    const TempFolder folder;
    folder.Write("name.iso", "1");
    // Where names ignore case, the target already exists and is the source itself. Deleting it
    // first to make room would lose the file.
    EXPECT_EQ(MovePath(folder.Path("name.iso"), folder.Path("NAME.iso")), S_OK);
    EXPECT_EQ(LoadText(folder.Path("NAME.iso")), "1");
}

TEST(Files, AFailedShellOperationIsNeverASuccess) {
    const TempFolder folder;
    const std::string missing = folder.Path("missing");
    // Shell functions report errors as positive numbers, which as an HRESULT would read as
    // success. Hence the test for a negative value and not merely for a nonzero one.
    EXPECT_LT(CopyPath(missing, folder.Path("a")), 0);
    EXPECT_LT(MovePath(missing, folder.Path("a")), 0);
    EXPECT_LT(RenamePath(missing, folder.Path("a")), 0);
    EXPECT_LT(DeletePath(missing), 0);
    EXPECT_LT(CreateFolderTree(folder.Write("file", "") + "\\below"), 0);
}

TEST(Files, AnOverlongPathIsRefusedNotCut) {
    const TempFolder folder;
    // The name is sized so that folder, separator and name make 259 characters, the longest path
    // that fits a MAX_PATH buffer with its terminator. Cutting the longer path to that size would
    // yield exactly this file, and it would be deleted or moved in place of the one named.
    const std::string victim = folder.Write(std::string(MAX_PATH - 2 - folder.Path().size(), 'v'), "keep");
    ASSERT_EQ(victim.size(), MAX_PATH - 1u);
    EXPECT_EQ(DeletePath(victim + "-other"), E_INVALIDARG);
    EXPECT_EQ(MovePath(victim + "-other", folder.Path("moved")), E_INVALIDARG);
    EXPECT_EQ(CopyFolderContents(victim + "-other", folder.Path(), true), E_INVALIDARG);
    EXPECT_FALSE(FileExists(victim + "-other"));
    EXPECT_EQ(LoadText(victim), "keep");
}

TEST(Win32File, ReportsEachOperationsOwnResult) {
    const TempFolder folder;
    CXWin32File file;
    EXPECT_EQ(file.OpenRead(folder.Path()), E_FILE_OPEN);
    EXPECT_EQ(file.OpenAppend(folder.Path()), E_FILE_CREATE);
    ASSERT_EQ(file.OpenAppend(folder.Write("file", "ab")), S_OK);
    EXPECT_EQ(file.Write(AsBytes("c")), S_OK);

    Bytes bytes(4);
    // The file is open for appending, so the read fails. The count of zero cannot tell this from
    // the end of the file; Status can.
    EXPECT_EQ(file.Read(bytes), 0u);
    EXPECT_EQ(file.Status(), E_FILE_READ);
    ASSERT_EQ(file.OpenRead(folder.Path("file")), S_OK);
    EXPECT_EQ(file.Write(bytes), E_FILE_WRITE);
    EXPECT_EQ(file.Seek(1), S_OK);
    // Two bytes are left after the seek and four are wanted. ReadAll fails, yet the two it got
    // stay in the buffer.
    EXPECT_EQ(file.ReadAll(bytes), E_FILE_READ);
    EXPECT_EQ(bytes, Hex("62 63 00 00"));
    // At the end of the file an ordinary read returns zero and is no error.
    EXPECT_EQ(file.Read(bytes), 0u);
    EXPECT_EQ(file.Status(), S_OK);
}

TEST(WriteBehind, FlushesEachStretchAndReportsAFlushThatFailed) {
    // As Wine sees it, this device takes every write and fails every flush, as a share that writes behind
    // may.
    const TempFolder folder;
    // A full stretch triggers the flush that fails on this device. One byte less triggers none, so
    // Finish has no failure to report. The real file passes three stretches without an error.
    for (const auto& [path, written, result] :
         {std::tuple(std::string("Z:\\dev\\null"), WriteBehind::kStretch, E_FILE_WRITE),
          {"Z:\\dev\\null", WriteBehind::kStretch - 1, S_OK},
          {folder.Path("file"), 3 * WriteBehind::kStretch, S_OK}}) {
        CXWin32File file;
        ASSERT_EQ(file.Create(path), S_OK) << path;
        WriteBehind output(file.Handle());
        output.Written(written);
        output.Written(0);
        EXPECT_EQ(output.Finish(), result) << path << ", " << written;
        // The first Finish hands over the stored failure and lets go of the file, so a second one
        // has nothing to report.
        EXPECT_EQ(output.Finish(), S_OK) << "it follows no file now";
    }
}

TEST(Win32File, ReachesLongPaths) {
    const std::wstring name(250, L'n');
    // For a network path the two leading backslashes give way to the UNC prefix.
    EXPECT_EQ(LongPathForm(L"\\\\server\\share\\" + name), L"\\\\?\\UNC\\server\\share\\" + name);
    const TempFolder folder;
    const std::wstring path = WidePath(folder.Path()) + L'\\' + name;
    CXWin32File file;
    EXPECT_EQ(file.CreateW(path), S_OK);
    EXPECT_EQ(file.OpenReadW(path), S_OK);
    file.Close();
    EXPECT_TRUE(DeleteFileW(LongPathForm(path).c_str()));
}

template <class Block>
void CheckBuffer() {
    Block buffer;
    ASSERT_EQ(buffer.Reserve(2), S_OK);
    buffer.Span()[1] = 7;
    ASSERT_EQ(buffer.Grow(5), S_OK);
    // Growing from two bytes to five ends with six: the result may exceed the request. The old
    // content stays and the added bytes are zero.
    EXPECT_TRUE(SameBytes(buffer.Span(), Hex("00 07 00 00 00 00")));
    // The block already has six bytes, yet Reserve must clear the 7 that Grow preserved.
    ASSERT_EQ(buffer.Reserve(6), S_OK);
    EXPECT_TRUE(SameBytes(buffer.Span(), Bytes(6)));
}

TEST(Buffers, GrowWithTheirContentAndReserveZeros) {
    CheckBuffer<CXBuffer>();
    CheckBuffer<CXPageBuffer>();
}

} // namespace
} // namespace tessaly::test
