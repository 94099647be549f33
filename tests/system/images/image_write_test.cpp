/*
 * Writes images from host sessions and from images that are already open, and compares the files
 * byte for byte with ones that IxbFile or other helpers build. SessionImage goes through the
 * factory's WriteImageFile. ImageCopy opens a split source image and goes through the disc
 * manager, either to a new image with Write or to one file per track with Extract. Tests that need
 * another source replace manager by opening a different file, and the expected bytes are derived
 * from the same track contents that went in.
 */
#include "image_test.h"
#include "support/dvd_video.h"

#include <fstream>

namespace tessaly::test {
namespace {

using testing::ElementsAre;

class SessionImage : public ImageTest {
protected:
    SessionImage() {
        // The start address of 7 does not shift the layout: the first track's 160 blocks and the
        // song's pregap of 150 put the song at 310.
        AddTrack(BLOCKTYPE_MODE1, data).SetStartAddress(7);
        IQVTrack& song = AddTrack(BLOCKTYPE_AUDIO, audio);
        song.SetISRC("USABC2400001");
        song.SetPregap(150);
        song.SetPreEmphasis(TRUE);
    }

    // Nine full blocks and 1000 bytes make ten sectors, the last filled up with 1048 zero bytes.
    const Bytes data = Noise(9 * 2048 + 1000);
    const Bytes audio = Noise(90 * 2352, 2);
    // Raw form: each 2048 bytes of data sit at offset 16 of a 2352-byte sector, and the audio
    // follows without a gap.
    const Bytes sectors = Joined({InSectors(data, 2048, 16), audio});
};

TEST_F(SessionImage, HasTheDocumentedLayoutWhateverBlockFormIsAskedFor) {
    session->SetMCN("4006381333931");
    session->SetCDTextLanguage(0, 8);
    session->SetCDTextItem(0, 0x80, 0, "AB");
    session->SetCDTextItem(2, 0x81, 0, "C");
    // The data track's length of 160 is its ten sectors and 150 of post-gap, which are stored as
    // zero sectors between the data and the audio.
    const IxbFile expected = {
        .mcn = "4006381333931",
        .discInfo = 0x00480200,
        .layerBreak = 0xFFFFFFFF,
        .languages = {8},
        .items = {{{0, 0, 0x80}, Hex("41 42 00")}, {{0, 2, 0x81}, Hex("43 00")}},
        // Laid out as a burn does: the data track ends in the post-gap at its change of kind.
        .tracks =
            {{.control = 6, .kind = 2, .dataMode = 2, .length = 160, .pregap = 150},
             {.control = 3, .start = 310, .length = 90, .number = 2, .pregap = 150, .isrc = "USABC2400001"}},
        .data = Joined({InSectors(data, 2048, 16), Bytes(150 * 2352), audio})};

    ASSERT_EQ(WriteSession(0, BURNPARAM_OPENSESSION), S_OK);
    EXPECT_TRUE(SameBytes(LoadFile(path), expected.Build()));
    // The first 57 bytes are spelt out here, so the start of the header is checked without relying
    // on IxbFile.
    EXPECT_EQ(Slice(LoadFile(path), 0, 57),
              Hex("4F565844495343494D414745 02000000 01000000 34303036333831333333393331 00024800 00000000"
                  "02000000 30090000 FFFFFFFF 00000000"));
    EXPECT_THAT(progress.Stages(), ElementsAre(5938));
    // The 64 matches the data track's 160 of 250 blocks. No report of 100 is expected.
    EXPECT_THAT(progress.Percents(), ElementsAre(0, 64, 73, 82, 91));

    // With a header, asking for each track's own block format changes nothing: the file still
    // holds raw sectors.
    ASSERT_EQ(WriteSession(IMAGEOPTION_OWN_BLOCK_FORMAT, BURNPARAM_OPENSESSION), S_OK);
    EXPECT_TRUE(SameBytes(LoadFile(path), expected.Build()));
}

TEST_F(SessionImage, NeedsNoCatalogueNumberOnlyWithoutAHeader) {
    ASSERT_EQ(WriteSession(IMAGEOPTION_NO_HEADER | IMAGEOPTION_OWN_BLOCK_FORMAT), S_OK);
    // Without a header there is no post-gap either. In its own format the data track takes 2048
    // bytes a sector, and only the 1048 bytes of filling separate it from the audio.
    EXPECT_TRUE(SameBytes(LoadFile(path), Joined({data, Bytes(1048), audio})));
    ASSERT_EQ(WriteSession(IMAGEOPTION_NO_HEADER), S_OK);
    // The refusal comes before the target is touched, so the file of the previous write is still
    // there.
    EXPECT_EQ(WriteSession(), E_INVALIDARG);
    EXPECT_TRUE(SameBytes(LoadFile(path), sectors));
}

TEST_F(SessionImage, ExtractsToWhatWentInEvenWhenItReplacesASet) {
    // A description and a second part lie beside the target. Once the image is written, opening it
    // must give the new file and not the old set.
    WriteSet(folder, "image.ixb", data, {10, 10});
    session->SetMCN("4006381333931");
    ASSERT_EQ(WriteSession(IMAGEOPTION_OWN_BLOCK_FORMAT), S_OK);
    ASSERT_EQ(As<IQVAudioCDManager>(Open(path))
                  ->CopyTracksToFiles(folder.Path("out%d").c_str(), nullptr, 0, nullptr, nullptr, 0, 1),
              S_OK);
    // File numbers count from 0. The post-gap comes out with the data track, as 150 blocks of 2048
    // zero bytes.
    EXPECT_TRUE(SameBytes(LoadFile(folder.Path("out0")), Joined({data, Bytes(1048 + 150 * 2048)})));
    EXPECT_TRUE(SameBytes(LoadFile(folder.Path("out1")), MakeWav(audio)));
}

TEST_F(SessionImage, ThatFailsSaysSoAndCannotBeOpened) {
    session->SetMCN("4006381333931");
    // "source1" is the file that the session's first track reads, so writing there would destroy
    // the input.
    for (const char* target : {"no\\folder.ixb", "source1"})
        EXPECT_EQ(factory->WriteImageFile(session, folder.Path(target).c_str(), nullptr, 0, 0, 0),
                  E_FILE_CREATE);
    EXPECT_TRUE(SameBytes(LoadFile(folder.Path("source1")), data));

    progress.CancelFrom(50);
    EXPECT_EQ(WriteSession(), E_ABORT);
    // The cancelled write leaves a file behind, and opening it reports an invalid image.
    EXPECT_EQ(library.Create<IQVDiscManager3>(CLSID_OVXDiscManager)->OpenImageFile(path.c_str(), 0, 0),
              E_IMAGE_INVALID);
    // The track was set up with 19432 bytes, and its file now ends after 4096.
    folder.Write("source1", Slice(data, 0, 4096));
    EXPECT_EQ(WriteSession(), E_FILE_READ);
}

class ImageCopy : public ImageTest {
protected:
    // Indexes count from 0. An empty selection goes out with a count of 0 and takes all tracks,
    // which needs a null pointer: a non-null one with a count of 0 is refused, as the log test at
    // the end shows.
    HRESULT Write(std::vector<uint8_t> selection, uint32_t options = 0) {
        return manager->WriteDiscImage(path.c_str(), selection.data(), static_cast<int32_t>(selection.size()),
                                       &progress, nullptr, 0, options);
    }

    // Writes to a folder of its own, so a listing of it shows nothing but extracted files.
    HRESULT Extract(const std::string& pattern, std::vector<uint8_t> selection, uint32_t audioOptions = 0) {
        return As<IQVAudioCDManager>(manager)->CopyTracksToFiles(
            output.Path(pattern).c_str(), selection.data(), static_cast<int32_t>(selection.size()), nullptr,
            nullptr, audioOptions, 0);
    }

    const Bytes sectors = Noise(30 * 2352);
    const Bytes song = Noise(40 * 2352, 2);
    const Bytes quad = Noise(2352, 3);
    // The first track is 32 blocks long but recorded only up to block 29, so the data holds 30
    // sectors for it. The second starts at 182, behind those 32 and a pregap of 150. The fourth,
    // in the second session, can still be written from its very start at 9000, and no data is
    // stored for it.
    const IxbFile original = {
        .sessions = 2,
        .languages = {9, 0x69},
        .items = {{{0, 0, 0x80}, Hex("44 00")},
                  {{0, 2, 0x80}, Hex("32 00")},
                  {{1, 3, 0x80}, Hex("42 30 00 00")}},
        .tracks =
            {{.control = 4, .kind = 2, .dataMode = 1, .length = 32, .lastRecorded = 29},
             {.start = 182, .length = 40, .number = 2, .pregap = 150, .isrc = "USABC2400001"},
             {.control = 8, .start = 222, .length = 1, .number = 3},
             {.control = 4, .start = 9000, .length = 500, .session = 2, .number = 4, .nextWritable = 9000}},
        .data = Joined({sectors, song, quad})};
    const Bytes file = original.Build();
    // The cuts ignore sector ends: the first part, of 300 bytes, is shorter than a single sector.
    const std::string source = WriteSet(folder, "source.ixb", file, {300, 80000, file.size() - 80300});
    // Opened when the fixture is built, so the set has to be declared, and thereby written, above.
    ComPtr<IQVDiscManager3> manager = Open(source);
    TempFolder output;
};

TEST_F(ImageCopy, OfASplitSetIsTheSameImage) {
    for (const uint32_t options : {0u, IMAGEOPTION_OWN_BLOCK_FORMAT}) {
        ASSERT_EQ(Write({}, options), S_OK);
        EXPECT_TRUE(SameBytes(LoadFile(path), file));
    }
    Bytes userData;
    // Takes the 2048 bytes of user data at offset 16 out of each raw sector. The audio sector of
    // the other chosen track stays whole.
    for (size_t at = 0; at < sectors.size(); at += 2352)
        userData = Joined({userData, Slice(sectors, at + 16, 2048)});
    ASSERT_EQ(Write({0, 2}, IMAGEOPTION_NO_HEADER | IMAGEOPTION_OWN_BLOCK_FORMAT), S_OK);
    EXPECT_TRUE(SameBytes(LoadFile(path), Joined({userData, quad})));
}

TEST_F(ImageCopy, KeepsTextsWithTheirTracksInTheOrderChosen) {
    // Texts follow their track to its new position: the text of track 3 moves to 1 because index 2
    // is chosen first, while track 2 keeps its place. The track records themselves keep their old
    // numbers and starts.
    IxbFile expected = original;
    expected.items = {
        {{0, 0, 0x80}, Hex("44 00")}, {{0, 2, 0x80}, Hex("32 00")}, {{1, 1, 0x80}, Hex("42 30 00 00")}};
    expected.tracks = {original.tracks[2], original.tracks[1]};
    expected.data = Joined({quad, song});
    ASSERT_EQ(Write({2, 1}), S_OK);
    // Four tracks have the indexes 0 to 3, so 4 is refused, and the file just written survives.
    // Extraction skips such an index instead.
    EXPECT_EQ(Write({1, 4}), E_INVALIDARG);
    EXPECT_TRUE(SameBytes(LoadFile(path), expected.Build()));
}

TEST_F(ImageCopy, OfAnIsoImageHasDvdBlocksAndNoText) {
    Bytes iso = Noise(70 * 2048);
    // Byte 33651 is byte 883 of block 16, as 16 * 2048 + 883. The last four bytes, read with the
    // lowest first, are the layer break 0x30 expected below.
    std::ranges::copy(Hex("4F49534F56313030 30000000"), iso.begin() + 33651);
    manager = Open(folder.Write("dvd.iso", iso));
    ASSERT_EQ(Write({}), S_OK);
    const IxbFile expected = {.discInfo = 1,
                              .blockSize = 2048,
                              .layerBreak = 0x30,
                              .textBlocks = 0,
                              .tracks = {{.control = 4, .kind = 2, .dataMode = 2, .length = 70}},
                              .data = iso};
    EXPECT_TRUE(SameBytes(LoadFile(path), expected.Build()));
}

TEST_F(ImageCopy, OfAnIsoImageWithoutASplitRecordAsksTheParser) {
    const std::string iso = folder.Write("video.iso", DvdVideoImage());
    // Opens the image anew for each call, then reads the layer break from the copy's header. It
    // lies at offset 49, where the layout test has FFFFFFFF.
    const auto layerBreak = [&] {
        manager = Open(iso);
        Require(Write({}));
        return Slice(LoadFile(path), 49, 4);
    };
    CallJournal parser({"titlescope.dll"});
    EXPECT_EQ(layerBreak(), Hex("40000000"));
    EXPECT_THAT(parser.Calls(),
                ElementsAre("Open(" + iso + ", 0x0)", "GetLayerBreak(0, 0x1fd060, 0, 0, 100 blocks)"));
    // A parser that fails does not fail the copy; the layer break is then written as 0.
    parser.FailCalls("GetLayerBreak", E_FAIL);
    EXPECT_EQ(layerBreak(), Hex("00000000"));
    EXPECT_TRUE(parser.AllReleased());
}

TEST_F(ImageCopy, ToADeviceThatLosesTheBytesFails) {
    // Devices as Wine sees them: one that fails every write, as a full disk, and one that takes every write
    // and fails the flush, as a share that writes behind may.
    AddTrack(BLOCKTYPE_AUDIO, quad);
    for (const char* device : {"Z:\\dev\\full", "Z:\\dev\\null"}) {
        if (!std::ifstream(device))
            GTEST_SKIP() << "only Wine has such devices";
        SCOPED_TRACE(device);
        // On the second device the writes themselves succeed, so the loss can be noticed only when
        // the file is flushed.
        EXPECT_EQ(manager->WriteDiscImage(device, nullptr, 0, nullptr, nullptr, 0, IMAGEOPTION_NO_HEADER),
                  E_FILE_WRITE);
        for (const uint8_t track : {0, 2}) {
            EXPECT_EQ(
                As<IQVAudioCDManager>(manager)->CopyTracksToFiles(device, &track, 1, nullptr, nullptr, 0, 0),
                E_FILE_WRITE)
                << "a data track, then a WAV file";
        }
        // The session has no catalogue number, so with a header this would end in E_INVALIDARG
        // before the device is reached.
        EXPECT_EQ(factory->WriteImageFile(session, device, nullptr, 0, 0, IMAGEOPTION_NO_HEADER),
                  E_FILE_WRITE);
    }
}

TEST_F(ImageCopy, ReadsTablesOfAnyLength) {
    IxbFile wordy = {.languages = std::vector<uint32_t>(8, 9), .tracks = {{.length = 1}}, .data = quad};
    // Fills 240 texts of 1024 bytes: 8 languages, disc and track, 15 kinds. Item 47, for example,
    // gets language 47 / 30 = 1, track 47 / 15 % 2 = 1 and kind 0x80 + 47 % 15 = 0x82.
    for (uint32_t item = 0; item < 8 * 2 * 15; ++item)
        wordy.items[{item / 30, item / 15 % 2, 0x80 + item % 15}] = Joined({Bytes(1023, 'x'), Bytes(1)});
    manager = Open(folder.Write("wordy.ixb", wordy.Build()));
    ASSERT_EQ(Write({}), S_OK);
    EXPECT_TRUE(SameBytes(LoadFile(path), wordy.Build()));
}

TEST_F(ImageCopy, NeverReplacesItsOwnSourceAndSaysWhatItCannotCreate) {
    // The source is protected under the name of its first file, of its description and of a later
    // part. The copy at the end shows that none of them was harmed.
    for (const std::string& target : {source, source + ".000", source + ".002", folder.Path("no\\folder")}) {
        EXPECT_EQ(manager->WriteDiscImage(target.c_str(), nullptr, 0, nullptr, nullptr, 0, 0), E_FILE_CREATE);
        const uint8_t track = 0;
        EXPECT_EQ(As<IQVAudioCDManager>(manager)->CopyTracksToFiles(target.c_str(), &track, 1, nullptr,
                                                                    nullptr, 0, 0),
                  E_FILE_CREATE)
            << target;
    }
    ASSERT_EQ(Write({}), S_OK);
    EXPECT_TRUE(SameBytes(LoadFile(path), file));
}

TEST_F(ImageCopy, ToFilesNamesThemByPosition) {
    // The pattern may hold one number and no other conversion.
    for (const char* pattern : {"%s", "%d%n", "%d-%d"})
        EXPECT_EQ(Extract(pattern, {}), E_INVALIDARG);
    EXPECT_EQ(Extract("%d", {1}, 2), E_NOTIMPL);
    // Option 4 leaves out audio tracks. Track 1 is audio, so the call succeeds without creating a
    // file.
    EXPECT_EQ(Extract("%d", {1}, 4), S_OK);
    EXPECT_THAT(FilesIn(output.Path()), ElementsAre());

    // Files are numbered by the track's index, not by its place in the selection, and index 9,
    // which does not exist, is skipped. The doubled percent sign gives a single one.
    ASSERT_EQ(Extract("%02d%%", {2, 9, 0, 3}), S_OK);
    EXPECT_THAT(FilesIn(output.Path()), ElementsAre("00%", "02%", "03%"));
    EXPECT_TRUE(SameBytes(LoadFile(output.Path("00%")), sectors));
    // Byte 22 of a WAV file holds the channel count. This track has control 8, the mark for
    // four-channel audio.
    EXPECT_EQ(LoadFile(output.Path("02%")).at(22), 4) << "channels";
    // The fourth track has nothing recorded and gives an empty file, not a failure.
    EXPECT_TRUE(LoadFile(output.Path("03%")).empty());
}

TEST_F(ImageCopy, ToFilesNeverWritesOneTrackOverAnother) {
    EXPECT_EQ(Extract("only", {}), E_INVALIDARG);
    // The doubled percent sign is no number, so both tracks would get the same name.
    EXPECT_EQ(Extract("only%%", {0, 1}), E_INVALIDARG);
    EXPECT_THAT(FilesIn(output.Path()), ElementsAre());

    // A fixed name is accepted when one track is left to write: index 9 does not exist and 1 is
    // merely repeated.
    ASSERT_EQ(Extract("only", {1, 9, 1}), S_OK);
    EXPECT_TRUE(SameBytes(LoadFile(output.Path("only")), MakeWav(song)));
    ASSERT_EQ(Extract("only", {0, 1, 2}, 4), S_OK) << "the audio tracks are skipped";
    EXPECT_TRUE(SameBytes(LoadFile(output.Path("only")), sectors));
}

TEST_F(ImageTest, TheLogTellsOfImagesAndTakesAnySelection) {
    const Installation installation;
    const std::string log = installation.Write("DMGRLOG.TXT", "");
    const std::string image = folder.Write("a%s.ixa", MakeIxa("01 00000200 00000201", Noise(2352)));
    {
        // The inner block releases the managers and the library before the log is read.
        const Library logging(installation.ModulePath());
        const auto create = [&] { return logging.Create<IQVDiscManager3>(CLSID_OVXDiscManager); };
        EXPECT_EQ(create()->OpenImageFile(folder.Write("junk", Noise(5000)).c_str(), 0, 0), E_FILE_OPEN);
        const auto manager = create();
        ASSERT_EQ(manager->OpenImageFile(image.c_str(), 0, 0), S_OK);
        // All 2000 entries name a track that does not exist. The log must cope with the long list,
        // and the call must fail before the target file is created.
        const Bytes selection(2000, 200);
        EXPECT_EQ(manager->WriteDiscImage(path.c_str(), selection.data(), 2000, nullptr, nullptr, 0, 0),
                  E_INVALIDARG);
        EXPECT_EQ(manager->WriteDiscImage(path.c_str(), selection.data(), 0, nullptr, nullptr, 0, 0),
                  E_INVALIDARG)
            << "an image of no tracks could not be opened";
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The "%s" in the image's name must reach the log unchanged, and 0x80070057 is the value of
    // E_INVALIDARG.
    for (const char* line : {"$$ Unrecognized disc image found!", "a%s.ixa", "$$ .IXA (Orvane CD disc image)",
                             "[200] [200] ", "End of write to disc image: Error Code (0x80070057)"})
        EXPECT_THAT(LoadText(log), testing::HasSubstr(line));
}

} // namespace
} // namespace tessaly::test
