/*
 * Masters DVD images to a simulated tape drive or to a folder and compares labels, descriptor
 * records and sector data with the expected bytes. Most tests set param, perhaps replace image,
 * and call Master(), which returns the tape's labelled files in order: the descriptor,
 * VOBTABLE.DAT where the job has one, CONTROL.DAT unless the layer goes without, and IMAGE.DAT
 * last. Both param and image carry over from one job to the next within a test, so loops overwrite
 * or reset them. The folder tests call ToFolder() and the single-file outputs after the job is
 * initialised.
 */
#include "system/ddp/ddp_test.h"

namespace tessaly::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::SizeIs;

using TapeContent = DdpTest;

// Sector 21 is where the VIDEO_TS directory starts in the images of DvdVideoImage.
constexpr size_t kDirectory = 21 * 2048;

/// All labels behind VOL1, with the creation and expiry dates replaced by letters.
std::vector<std::string> Labels(const std::vector<LabelledFile>& files) {
    std::vector<std::string> labels;
    // Each file is taken by value since replace() changes the labels in place. Columns 41 to 46
    // are the creation date and 47 to 52 the expiry date, which fixed expected labels cannot give.
    for (LabelledFile file : files) {
        labels.insert(labels.end(), {file.hdr1.replace(41, 12, "CCCCCCEEEEEE"), file.hdr2,
                                     file.eof1.replace(41, 12, "CCCCCCEEEEEE"), file.eof2});
    }
    return labels;
}

Bytes Filled(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes WithRegion(Bytes image, uint8_t region) {
    // Sector 22 starts VIDEO_TS.IFO and sector 28 its backup, and byte 35 of each is the region.
    // The image is a copy, so the caller's stays as it is.
    image[22 * 2048 + 35] = image[28 * 2048 + 35] = region;
    return image;
}

/// The sectors of an IMAGE.DAT of 2054-byte records, without their prefixes.
Bytes WithoutPrefixes(const Bytes& data, size_t sectors) {
    Bytes plain;
    for (size_t sector = 0; sector < sectors; ++sector)
        std::ranges::copy(Slice(data, sector * 2054 + 6, 2048), std::back_inserter(plain));
    return plain;
}

TEST_F(TapeContent, DefaultJobGivesTheseLabelsAndRecords) {
    const auto files = Master();

    EXPECT_EQ(Text(Drive().Tape().blocks[0]),
              "VOL1KT4719                           Orvane Systems                            1");
    // In HDR1 and EOF1, columns 31 to 34 number the files and 54 to 59 count blocks: 0 in front of
    // a file and the real number, here 3, 1 and 7, behind it. In HDR2 and EOF2 the letter F is
    // followed by five digits for the block length and five for the record length.
    EXPECT_THAT(Labels(files),
                ElementsAreArray({
                    "HDR1DDPID            Orvane00010001000101CCCCCCEEEEEE 000000DECFILE11A          ",
                    "HDR2F0012800128                                   00                            ",
                    "EOF1DDPID            Orvane00010001000101CCCCCCEEEEEE 000003DECFILE11A          ",
                    "EOF2F0012800128                                   00                            ",
                    "HDR1CONTROL.DAT      Orvane00010002000101CCCCCCEEEEEE 000000DECFILE11A          ",
                    "HDR2F3276802048                                   00                            ",
                    "EOF1CONTROL.DAT      Orvane00010002000101CCCCCCEEEEEE 000001DECFILE11A          ",
                    "EOF2F3276802048                                   00                            ",
                    "HDR1IMAGE.DAT        Orvane00010003000101CCCCCCEEEEEE 000000DECFILE11A          ",
                    "HDR2F3276802048                                   00                            ",
                    "EOF1IMAGE.DAT        Orvane00010003000101CCCCCCEEEEEE 000007DECFILE11A          ",
                    "EOF2F3276802048                                   00                            ",
                }));
    EXPECT_EQ(files[0].blocks.size(), 3u);
    // Columns 14 to 29 of a file's record give its length and first sector: 16 sectors at 193,024
    // (0x2F200) for CONTROL.DAT and 100 at 196,608 (0x30000) for IMAGE.DAT.
    EXPECT_EQ(Text(files[0].Data()), "DDP 2.00                                                        "
                                     "                       DV1010IB0000                             "
                                     "VVVMD2        0000001600193024        DV00                      "
                                     "       017CONTROL.DAT                                           "
                                     "VVVMD0        0000010000196608        DV00                      "
                                     "       017IMAGE.DAT                                             ");
    // The data area runs from 0x30000 to 0x30063, which is 100 sectors. CONTROL.DAT's own 16
    // sectors of 2048 bytes fill this one block.
    EXPECT_THAT(files[1].blocks, ElementsAre(Filled(Hex("01 00 01 00 00030000 00030063"), 32768)));
    // The directory records have no system-use area and stay as they are; the last block ends in zeros.
    EXPECT_TRUE(SameBytes(files[2].Data(), Filled(WithRegion(image, 0), 7 * 32768)));
    // 100 sectors at 16 a block make 6.25, so a seventh block is needed.
    EXPECT_EQ(files[2].blocks.size(), 7u);
}

TEST_F(TapeContent, CopyManagedJobGivesTheseLabelsAndRecords) {
    UseCopyManagement(DDP_HEADER_DDV_120);
    param.region = 254;
    const auto files = Master();

    EXPECT_THAT(Labels(files),
                ElementsAreArray({
                    "HDR1DDVID            Orvane00010001000101CCCCCCEEEEEE 000000DECFILE11A          ",
                    "HDR2F0012800128                                   00                            ",
                    "EOF1DDVID            Orvane00010001000101CCCCCCEEEEEE 000004DECFILE11A          ",
                    "EOF2F0012800128                                   00                            ",
                    "HDR1VOBTABLE.DAT     Orvane00010002000101CCCCCCEEEEEE 000000DECFILE11A          ",
                    "HDR2F0102400016                                   00                            ",
                    "EOF1VOBTABLE.DAT     Orvane00010002000101CCCCCCEEEEEE 000001DECFILE11A          ",
                    "EOF2F0102400016                                   00                            ",
                    "HDR1CONTROL.DAT      Orvane00010003000101CCCCCCEEEEEE 000000DECFILE11A          ",
                    "HDR2F3286402054                                   00                            ",
                    "EOF1CONTROL.DAT      Orvane00010003000101CCCCCCEEEEEE 000001DECFILE11A          ",
                    "EOF2F3286402054                                   00                            ",
                    "HDR1IMAGE.DAT        Orvane00010004000101CCCCCCEEEEEE 000000DECFILE11A          ",
                    "HDR2F3286402054                                   00                            ",
                    "EOF1IMAGE.DAT        Orvane00010004000101CCCCCCEEEEEE 000007DECFILE11A          ",
                    "EOF2F3286402054                                   00                            ",
                }));
    EXPECT_EQ(Text(files[0].Data()), "DDV 1.20                                                        "
                                     "                       DV1010IB50 01254                         "
                                     "VVVMD5        0000009600000000        DV                        "
                                     "       017VOBTABLE.DAT                                          "
                                     "VVVMD2        0000001600193024        DV10                      "
                                     "       017CONTROL.DAT                                           "
                                     "VVVMD0        0000010000196608        DV10                      "
                                     "       017IMAGE.DAT                                             ");
    // A heading of 16 bytes and five rows of 16 make the 96 bytes that the descriptor names. The
    // second byte of a row is the title set, 0 for the menu, and its last two numbers are the
    // first and last sector: 0x30018 to 0x3001B are sectors 24 to 27 of the image.
    EXPECT_THAT(files[1].blocks, ElementsAre(Filled(Hex("564F424C54 312E30 0000000000000000"
                                                        "0100F0 0000000000 00030018 0003001B"
                                                        "0101F0 0000000000 00030021 00030023"
                                                        "0101F0 0000000000 00030024 0003004B"
                                                        "0102F0 0000000000 00030052 00030053"
                                                        "0102F0 0000000000 00030054 00030060"),
                                                    1024)));
    // Each of the 16 sectors begins with the same six-byte prefix, whose last byte is the region,
    // 254 or 0xFE.
    Bytes control = Filled(Hex("0100000000FE 01 00 01 00 00030000 00030063"), 16 * 2054);
    for (size_t sector = 1; sector < 16; ++sector)
        std::copy_n(control.data(), 6, &control[sector * 2054]);
    EXPECT_THAT(files[2].blocks, ElementsAre(control));
}

TEST_F(TapeContent, CopyManagementMarksEachSectorAndEveryTenthVideoPack) {
    // One letter a sector: i(nformation), v(ideo), S(crambled) or plain data.
    const std::string kinds = "......................iivSvviiiiivvvvvvvvvSvvvvvvv"
                              "vvvSvvvvvvvvvSvvvvvvvvvvSviiiiiivvvvvvvvvvSvvvviii";
    UseCopyManagement();
    // With this region the sectors are expected as the image has them, apart from the flag of
    // scrambled packs.
    param.region = kDvdVideoRegion;
    const Bytes data = Master().back().Data();

    Bytes expected;
    for (size_t sector = 0; sector < 100; ++sector) {
        const char kind = kinds.at(sector);
        const uint8_t mark = kind == 'i' ? 0xB0 : kind == 'v' ? 0xB8 : kind == 'S' ? 0xF8 : 0;
        // Information files count with their title set: set 1 starts at sector 30 and set 2 at
        // sector 79, though their video starts only at 33 and 82.
        const uint8_t titleSet = sector < 30 ? 0 : sector < 79 ? 1 : 2;
        expected.insert(expected.end(), {mark, titleSet, 0, 0, 0, 0});
        std::ranges::copy(Slice(image, sector * 2048, 2048), std::back_inserter(expected));
        // A scrambled pack differs from the image in its byte 20 only, which lies behind the six
        // bytes of the prefix.
        if (kind == 'S')
            expected[sector * 2054 + 6 + 20] = 0x90;
    }
    EXPECT_TRUE(SameBytes(data, Filled(expected, 7 * 32864)));
}

TEST_F(TapeContent, DirectoryRecordsAreMarkedOnlyWhereTheyHaveRoom) {
    UseCopyManagement();
    // The mark takes six bytes, so a room of four is too small and the record stays as it is.
    for (const size_t room : {0, 4}) {
        image = DvdVideoImage(room);
        EXPECT_TRUE(
            SameBytes(Slice(Master().back().Data(), 21 * 2054 + 6, 2048), Slice(image, kDirectory, 2048)));
    }

    // Behind "." and ".." come records of 56 bytes: VIDEO_TS.BUP, VIDEO_TS.IFO, VIDEO_TS.VOB.
    image = DvdVideoImage(8);
    // The entries "." and ".." take 34 bytes each, and the fixed fields and name of a record 48.
    // The nine bytes are the eight of the system-use area and the first of the next record, its
    // length of 56 or 0x38, which shows that the mark did not run over.
    const auto area = [](const Bytes& plain, size_t record) {
        return Slice(plain, kDirectory + 68 + 56 * record + 48, 9);
    };
    const Bytes marked = WithoutPrefixes(Master().back().Data(), 100);
    EXPECT_EQ(area(marked, 0), Hex("B00000000000 FFFF 38"));
    EXPECT_EQ(area(marked, 1), Hex("B00000000000 FFFF 38"));
    EXPECT_EQ(area(marked, 2), Hex("B00001000000 FFFF 38"));

    // Without copy management the job clears the six bytes instead of keeping what the image had
    // there. Its sectors have no prefix, so the tape data can be read directly.
    SetDdpParamDefaults(param);
    EXPECT_EQ(area(Master().back().Data(), 2), Hex("000000000000 FFFF 38"));
}

TEST_F(TapeContent, DirectoryRecordsKeepTheEntriesOfOtherStandards) {
    // A standard tool made this image with Rock Ridge: each record of VIDEO_TS begins its system-use area
    // with SUSP entries, which give the files their names and modes on a Linux mount.
    image = LoadFile(BinFolder() + "rock-ridge.iso");
    param.region = kDvdVideoRegion;
    EXPECT_TRUE(SameBytes(Slice(Master().back().Data(), 0, image.size()), image));
    UseCopyManagement();
    Bytes marked = image;
    marked[31 * 2048 + 20] |= 0x10; // the menu's video pack, to be scrambled
    EXPECT_TRUE(SameBytes(WithoutPrefixes(Master().back().Data(), 32), marked));

    // Records of 62 bytes with 14 for the system: the second holds XA attributes.
    image = DvdVideoImage(14);
    // XA attributes have this signature at byte 6 of the area; the record that carries it must not
    // be marked.
    std::ranges::copy(std::string_view("XA"), &image[kDirectory + 68 + 62 + 48 + 6]);
    const auto area = [](const Bytes& plain, size_t record) {
        return Slice(plain, kDirectory + 68 + 62 * record + 48, 14);
    };
    marked = WithoutPrefixes(Master().back().Data(), 100);
    EXPECT_EQ(area(marked, 0), Hex("B00000000000 FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(area(marked, 1), area(image, 1));
    EXPECT_EQ(area(marked, 2), Hex("B00001000000 FFFFFFFFFFFFFFFF"));
}

TEST_F(TapeContent, FilesListedInLaterSectorsOfTheDirectoryAreMarkedToo) {
    // With such long records the directory takes sectors 21 and 22, and ends with VTS_02_1.VOB.
    image = DvdVideoImage(200);
    UseCopyManagement();
    const Bytes data = Master().back().Data();

    EXPECT_EQ(Slice(data, 85 * 2054, 2), Hex("B8 02"));
    // Records take 48 + 200 = 248 bytes and do not cross a sector boundary, so seven fit into
    // sector 21 behind the first 68 bytes. Index 3 in sector 22 is thus the eleventh file.
    EXPECT_EQ(Slice(data, 22 * 2054 + 6 + 3 * 248 + 48, 3), Hex("B0 00 01"));
}

TEST_F(TapeContent, HeaderVersionDecidesLevelScramblingAndSectorSize) {
    // Version 0 goes from 2048 to 2054 bytes a sector for needCss and not for a region, version 1
    // for a region alone. The region shows in the descriptor only at the levels DDV 1.20 and DDP
    // 2.10. In these rows a fourth file, VOBTABLE.DAT, comes with versions 2 and 3.
    const struct {
        uint8_t version, needCss, region;
        const char* level;
        const char* tail;
        size_t files;
        const char* lengths;
    } cases[] = {
        {0, 0, 3, "DDP 2.00", "DV1010IB0000   ", 3, "3276802048"},
        {0, 1, 3, "DDP 2.00", "DV1010IB3000   ", 3, "3286402054"},
        {1, 0, 0, "DDV 1.20", "DV1010IB00 0000", 3, "3276802048"},
        {1, 0, 3, "DDV 1.20", "DV1010IB00 0003", 3, "3286402054"},
        {2, 1, 3, "DDP 2.10", "DV1010IB50 0103", 4, "3286402054"},
        {3, 1, 0, "DDP 2.00", "DV1010IB5000   ", 4, "3286402054"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.tail);
        param.headerVersion = each.version;
        param.needCss = each.needCss;
        param.region = each.region;
        const auto files = Master();
        EXPECT_EQ(Text(files[0].blocks[0]),
                  each.level + std::string(79, ' ') + each.tail + std::string(26, ' '));
        EXPECT_EQ(files.size(), each.files);
        EXPECT_EQ(files.back().hdr2.substr(5, 10), each.lengths);
    }
}

TEST_F(TapeContent, PhysicalFormatFollowsTheBlock) {
    param.sideCount = 2;
    param.currentSide = 1;
    param.trackPath = DDP_OPPOSITE_TRACK_PATH;
    param.discDiameter = 8;
    param.startLba = 0x31000;
    param.bookType = 2;
    param.version = 5;
    param.readoutRate = 2;
    param.burstExists = 1;
    const auto files = Master();

    EXPECT_EQ(Text(files[0].blocks[0]).substr(87, 8), "DV2110OA");
    EXPECT_EQ(Text(files[0].blocks[2]).substr(14, 16), "0000010000200704");
    // Book type 2 and version 5 share the first byte, disc size and read-out rate the second. The
    // last sector follows startLba, 0x31000 + 99 = 0x31063, while the first stays at 0x30000. The
    // 0x80 near the end is the burst flag.
    EXPECT_EQ(Slice(files[1].Data(), 0, 18), Hex("25 12 11 01 00030000 00031063 00000000 80 00"));
}

TEST_F(TapeContent, EachLayerGetsItsOwnTape) {
    const struct {
        int32_t path, layer;
        const char* identity;
        const char* lengthAndStart;
        // Null where the tape gets no CONTROL.DAT, which is layer 1 on the opposite track path.
        const char* control;
        // On the parallel path layer 1 starts again at 0x30000, so sector 75 of the image, 11
        // behind the break at 64, is 0x3000B. On the opposite path layer 1 counts down from
        // 0x3003F, where layer 0 ended: the same sector is 0x30034, and a row's last address is
        // below its first.
        const char* lastVobRows;
    } cases[] = {
        {0, 0, "DV1020IB", "0000006400196608", "01002110 00030000 00030023 00000000",
         "0101F0 0000000000 00030024 0003003F"},
        {1, 0, "DV1020OB", "0000006400196608", "01003110 00030000 00FCFFE3 0003003F",
         "0101F0 0000000000 00030024 0003003F"},
        {0, 1, "DV1021IB", "0000003600196608", "01002110 00030000 00030023 00000000",
         "0101F0 0000000000 00030000 0003000B 0102F0 0000000000 00030012 00030013 0102F0 0000000000 00030014 00030020"},
        {1, 1, "DV1021OB", "0000003600196671", nullptr,
         "0101F0 0000000000 0003003F 00030034 0102F0 0000000000 0003002D 0003002C 0102F0 0000000000 0003002B 0003001F"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.identity);
        SetDdpParamDefaults(param);
        UseTwoLayers(each.path, each.layer);
        auto files = Master();
        EXPECT_EQ(Text(files[0].blocks[0]).substr(87, 8), each.identity);
        EXPECT_EQ(Text(files[0].blocks.back()).substr(14, 16), each.lengthAndStart);
        EXPECT_EQ(files[0].blocks.size(), each.control ? 3u : 2u);
        EXPECT_EQ(files.back().hdr1.substr(31, 4), each.control ? "0003" : "0002");
        if (each.control) {
            // On the opposite path the end of layer 1 is given with inverted bits: the layer
            // starts at the inverse of 0x03003F, which is 0xFCFFC0, and its 36th sector is
            // 0xFCFFE3.
            EXPECT_EQ(Slice(files[1].Data(), 0, 16), Hex(each.control));
        }
        const Bytes layer =
            Slice(WithRegion(image, 0), each.layer * 64 * 2048, (each.layer == 0 ? 64 : 36) * 2048);
        EXPECT_TRUE(SameBytes(files.back().Data(), Filled(layer, each.layer == 0 ? 4 * 32768 : 3 * 32768)));

        UseCopyManagement();
        files = Master();
        const Bytes rows = Hex(each.lastVobRows);
        // The heading and three rows of 16 bytes. The title video that spans the break has a row
        // on each layer, cut at the break.
        EXPECT_EQ(Text(files[0].blocks[1]).substr(14, 8), "00000064");
        EXPECT_EQ(Slice(files[1].Data(), 64 - rows.size(), rows.size() + 16), Filled(rows, rows.size() + 16));
    }
}

TEST_F(TapeContent, DriveWithASmallTransferSizeGetsSmallerBlocksAndVerifies) {
    UseTransferLimit(16384);
    auto files = Master();
    // The label keeps the full 32,768 although the blocks are of 16,384 bytes. With 8 sectors a
    // block, 100 sectors take 13 blocks.
    EXPECT_EQ(files[2].hdr2.substr(5, 10), "3276802048");
    EXPECT_THAT(files[2].blocks, testing::Each(testing::SizeIs(16384)));
    EXPECT_EQ(files[2].eof1.substr(54, 6), "000013");
    EXPECT_TRUE(SameBytes(files[2].Data(), Filled(WithRegion(image, 0), 13 * 16384)));
    EXPECT_THAT(files[1].blocks, ElementsAre(SizeIs(16384), SizeIs(16384)));

    param.headerVersion = DDP_HEADER_210;
    param.region = 3;
    files = Master();
    // Eight sectors of 2054 bytes would be 16,432, just over the limit, so a block holds 7, and
    // the 16 sectors of CONTROL.DAT fall into 7, 7 and 2.
    EXPECT_THAT(files[2].blocks, testing::Each(testing::SizeIs(7 * 2054)));
    EXPECT_TRUE(SameBytes(WithoutPrefixes(files[2].Data(), 100), WithRegion(image, 3)));
    EXPECT_THAT(files[1].blocks, ElementsAre(SizeIs(7 * 2054), SizeIs(7 * 2054), SizeIs(2 * 2054)));
}

TEST_F(TapeContent, MasterOfBlocksShorterThanTheDriveMovesParsesWhole) {
    // Some systems' pass-through moves 28,672 bytes a command: IMAGE.DAT gets 13 sectors of 2054 bytes a
    // block. This drive reports each block shorter than a read, as some do.
    UseTransferLimit(28672, sim::ShortBlocks::Reported);
    UseCopyManagement();
    image = DvdVideoImageOf(512);
    const auto diagnostics = library.Create<XOVIDeviceParse>(CLSID_OVXBurnCom);
    for (const int32_t layer : {0, 1}) {
        SCOPED_TRACE(layer);
        UseTwoLayers(DDP_OPPOSITE_TRACK_PATH, layer);
        // The split point counts units of 16 sectors: 16 puts 256 of the 512 sectors on each
        // layer, which at 13 a block take 20 blocks.
        param.dvd9SplitPoint = 16;
        const auto files = Master();
        EXPECT_EQ(files.back().hdr2.substr(5, 10), "3286402054");
        EXPECT_THAT(files.back().blocks, testing::Each(SizeIs(13 * 2054)));
        EXPECT_EQ(files.back().blocks.size(), 20u);
        TextLog log;
        EXPECT_EQ(diagnostics->DumpDeviceInfo(rig->agent, DEVDUMP_TESTDLT, 0, &log), S_OK);
        EXPECT_TRUE(rig->IsIdle());
    }
}

TEST_F(TapeContent, SplitImageSetIsMasteredWhole) {
    // The cut at sector 31 is not a multiple of 16, so one tape block takes sectors from both
    // files of the set.
    const std::string base = WriteSet(folder, "set.iso", image, {31 * 2048, 69 * 2048});
    UseCopyManagement();
    const auto whole = Master();

    ASSERT_EQ(output->Init(base.c_str(), &param), S_OK);
    ASSERT_EQ(ToTape(), S_OK);
    const auto files = ReadVolume(Drive().Tape().blocks);
    for (size_t file = 0; file < whole.size(); ++file)
        EXPECT_TRUE(SameBytes(files.at(file).Data(), whole[file].Data()));
}

TEST_F(TapeContent, FilesHoldTheSameBytesAsTheTape) {
    const struct {
        uint8_t version, needCss, region;
        size_t bytesPerSector;
    } cases[] = {{0, 0, 3, 2048}, {1, 0, 3, 2054}, {2, 1, 0, 2054}};
    for (const auto& each : cases) {
        SCOPED_TRACE(int{each.version});
        param.headerVersion = each.version;
        param.needCss = each.needCss;
        param.region = each.region;
        const auto files = Master();
        ASSERT_EQ(output->OutputDDPID(folder.Path("DDPID").c_str()), S_OK);
        ASSERT_EQ(output->OutputControlDat(folder.Path("CONTROL.DAT").c_str(), 0, 0), S_OK);
        ASSERT_EQ(output->OutputVOBTableDat(folder.Path("VOBTABLE.DAT").c_str()), S_OK);
        ASSERT_EQ(ToFolder(), S_OK);

        EXPECT_EQ(Text(LoadFile(folder.Path("DDPID"))), Text(files[0].Data()));
        // Counted from the end, CONTROL.DAT is the second file whether or not there is a
        // VOBTABLE.DAT in front of it.
        EXPECT_TRUE(SameBytes(LoadFile(folder.Path("CONTROL.DAT")), files[files.size() - 2].Data()));
        // The file ends with the last sector, where the tape fills its last block with zeros.
        EXPECT_TRUE(SameBytes(LoadFile(folder.Path("IMAGE.DAT")),
                              Slice(files.back().Data(), 0, 100 * each.bytesPerSector)));
        if (each.needCss) {
            EXPECT_EQ(LoadFile(folder.Path("VOBTABLE.DAT")), Slice(files[1].Data(), 0, 96));
        }
    }
}

TEST_F(TapeContent, DualLayerFolderGetsAFileALayerHoweverShort) {
    UseTwoLayers(DDP_OPPOSITE_TRACK_PATH, 0);
    param.dvd9SplitPoint = 6;
    ASSERT_EQ(Init(), S_OK);
    // The job does not make the folders of the layers, so it fails until they are there.
    EXPECT_EQ(ToFolder(), E_FILE_CREATE);

    folder.Write("Layer0/IMAGE.DAT", "old");
    // These 20,000 bytes are more than the 8192 of the new file, so old data left behind its end
    // would show.
    folder.Write("Layer1/IMAGE.DAT", Noise(20000));
    ProgressRecord record;
    ASSERT_EQ(ToFolder(&record), S_OK);
    EXPECT_TRUE(
        SameBytes(LoadFile(folder.Path("Layer0/IMAGE.DAT")), Slice(WithRegion(image, 0), 0, 96 * 2048)));
    EXPECT_TRUE(SameBytes(LoadFile(folder.Path("Layer1/IMAGE.DAT")), Slice(image, 96 * 2048, 4 * 2048)));
    // 96 sectors are six units of 16, reported as 0 to 83. Layer 1 with its four sectors starts
    // from 0 again.
    EXPECT_THAT(record.Percents(), ElementsAre(0, 16, 33, 50, 66, 83, 0));

    // The job is now at layer 1, which on this track path has no CONTROL.DAT.
    ASSERT_EQ(output->OutputDDPID(folder.Path("DDPID").c_str()), S_OK);
    // Two records of 128 bytes, for the descriptor's heading and IMAGE.DAT.
    EXPECT_EQ(LoadFile(folder.Path("DDPID")).size(), 256u);

    record.CancelFrom(50);
    EXPECT_EQ(ToFolder(&record), E_ABORT);
}

TEST_F(TapeContent, FilesThatCannotBeWrittenOutOrFlushedFail) {
    // The build links IMAGE.DAT in there to a device that takes every write and fails the flush, as a
    // share that writes behind may, and Layer1\IMAGE.DAT to one that fails every write, as a full volume.
    const std::optional<std::string> linked = DeviceFolder();
    if (!linked)
        GTEST_SKIP() << "the run has no devices";
    const std::string devices = *linked + "output\\";
    const std::string flushFails = devices + "IMAGE.DAT";
    ASSERT_EQ(Init(), S_OK);
    // The writes themselves succeed here, so the error has to come from the flush.
    EXPECT_EQ(As<IQVDLT_Output2>(output)->OutputToFolder(devices.c_str(), nullptr, 0, 0), E_FILE_WRITE);
    EXPECT_EQ(output->OutputDDPID(flushFails.c_str()), E_FILE_WRITE);
    EXPECT_EQ(output->OutputControlDat(flushFails.c_str(), 0, 0), E_FILE_WRITE);
    EXPECT_EQ(output->OutputVOBTableDat(flushFails.c_str()), E_FILE_WRITE);

    UseTwoLayers(DDP_PARALLEL_TRACK_PATH, 0);
    ASSERT_EQ(Init(), S_OK);
    ProgressRecord record;
    EXPECT_EQ(As<IQVDLT_Output2>(output)->OutputToFolder(devices.c_str(), &record, 0, 0), E_FILE_WRITE);
    EXPECT_TRUE(
        SameBytes(LoadFile(devices + "Layer0\\IMAGE.DAT"), Slice(WithRegion(image, 0), 0, 64 * 2048)));
    // A percentage is reported once its part is written, so the failed first write of layer 1 adds
    // no second 0.
    EXPECT_THAT(record.Percents(), ElementsAre(0, 25, 50, 75)) << "nothing of layer 1 was written";
}

} // namespace
} // namespace tessaly::test
