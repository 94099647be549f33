/*
 * Builds a drive's capability words and speed figures from what it reports and from what it
 * accepts. `ProbeDrive` starts with the capabilities page, fills gaps in the speeds from
 * performance data, and lets mode pages, features and CD-Text data add further bits to the same
 * words. Write modes are then tried by sending changed write-parameters pages, where acceptance
 * counts as support. These steps share the reader's one buffer, so a reply has to be decoded
 * before the next command is sent.
 */
#include "device/drive_probe.h"

#include "device/mmc/performance.h"
#include "runtime/error.h"
#include "tessaly/flags.h"

namespace tessaly {
namespace {

// A page that states fewer than 17 bytes counts as no page: with a length of 16 the words come
// back empty and the figures stay as the caller set them, which leaves the gaps to the later
// steps.
CapabilityWords ReadCapabilitiesPage(DriveReader& reader, DriveFigures& figures) {
    constexpr uint8_t kShortestPage = 17;
    const ByteView bytes = reader.ModePage(kPageCapabilities);
    const CapabilitiesPage page = DecodeCapabilitiesPage(bytes);
    if (page.length < kShortestPage)
        return {};
    figures.maxReadSpeed = page.maxReadSpeed;
    figures.maxWriteSpeed = page.maxWriteSpeed;
    figures.currentReadSpeed = page.currentReadSpeed;
    figures.currentWriteSpeed = page.currentWriteSpeed;
    figures.bufferSize = page.bufferSize;
    return WordsOfCapabilitiesPage(bytes);
}

NominalPerformance ReadNominalPerformance(DriveReader& reader, uint8_t dataType) {
    return DecodeNominalPerformance(reader.ReadPerformance(kPerformanceTypeNominal, dataType));
}

// Asks for performance data unless both maxima are known. The reply's own `ofWriting`, not the
// type asked for, picks the figure, and the search starts from its present value, so it can rise
// but not fall: 7056 with speeds of 5540 and 11080 becomes 11080.
void FillMissingMaximum(DriveReader& reader, uint8_t dataType, DriveFigures& figures) {
    if (figures.maxReadSpeed != 0 && figures.maxWriteSpeed != 0)
        return;
    const NominalPerformance performance = ReadNominalPerformance(reader, dataType);
    uint32_t& maximum = performance.ofWriting ? figures.maxWriteSpeed : figures.maxReadSpeed;
    for (const uint32_t speed : performance.speeds)
        maximum = std::max(maximum, speed);
}

void ReadSpeeds(DriveReader& reader, DriveFigures& figures) {
    FillMissingMaximum(reader, kPerformanceOfWriting, figures);
    const NominalPerformance performance = ReadNominalPerformance(reader, kPerformanceOfWriting);
    // The lowest speed replaces the preset minimum even when it is higher; an empty list keeps the
    // preset.
    if (!performance.speeds.empty())
        (performance.ofWriting ? figures.minWriteSpeed : figures.minReadSpeed) =
            std::ranges::min(performance.speeds);
    FillMissingMaximum(reader, kPerformanceOfReading, figures);
    // Has to follow both fills, so that an untold current speed takes the final maximum. It stays
    // 0 if that is unknown too.
    if (figures.currentWriteSpeed == 0)
        figures.currentWriteSpeed = figures.maxWriteSpeed;
    if (figures.currentReadSpeed == 0)
        figures.currentReadSpeed = figures.maxReadSpeed;
}

/// Drives older than MMC-3 show their protection only in these pages.
void ReadUnderrunProtection(DriveReader& reader, CapabilityWords& words) {
    constexpr uint8_t kShortestWritePage = 17;
    if (!(words.info & DEVINFO_BUFFERUNDERRUNFREE)) {
        const ByteView page = reader.ModePage(kPageWriteParameters);
        // Byte 1 is the page's length. A shorter page is passed over before its underrun bit is
        // looked at.
        if (page.U8(1) >= kShortestWritePage && DecodeWritePage(page).bufferUnderrunFree)
            words.info |= DEVINFO_BUFFERUNDERRUNFREE;
    }
    if (reader.ModePage(kPageJustLink).Bit(2, 0))
        words.info |= DEVINFO_BUFFERUNDERRUNFREE;
}

void ReadMountRainierPage(DriveReader& reader, CapabilityWords& words) {
    const ByteView page = reader.ModePage(kPageMountRainier);
    // Having the page at all counts as being able to read; bit 0 of byte 4 adds writing.
    if (!page.Empty())
        words.rw |= DEVRWINFO_READ_MOUNTRAINIER | (page.Bit(4, 0) ? DEVRWINFO_WRITE_MOUNTRAINIER : 0);
}

void ToTrackAtOnce(WritePage& page) {
    page.writeType = kWriteTypeTao;
    page.trackMode = kTrackModeData;
    page.dataBlockType = kDataBlockMode1;
}

void ToVariablePackets(WritePage& page) {
    page.writeType = kWriteTypePacket;
    page.trackMode |= kTrackModeIncrementalData;
    page.fixedPacket = false;
    page.packetSize = 0;
}

void ToSessionAtOnce(WritePage& page) {
    // Must come first: the next two steps replace its write type and track mode, so that just the
    // variable packet size is left of it.
    ToVariablePackets(page);
    ToTrackAtOnce(page);
    page.writeType = kWriteTypeSao;
    page.sessionFormat = 0;
}

template <uint8_t WriteType, uint8_t BlockType, uint8_t TrackMode>
void ToSubChannel(WritePage& page) {
    // What lasts of this call is the variable packet size, as the write type and track mode are
    // set anew below.
    if (WriteType == kWriteTypeSao)
        ToVariablePackets(page);
    page.writeType = WriteType;
    page.dataBlockType = BlockType;
    page.trackMode = TrackMode;
    page.multiSession = kMultiSessionNone;
}

struct WriteModeTrial {
    void (*change)(WritePage&);
    CapabilityWords accepted;
    /// DEVINFO bits without which the trial is not made.
    uint32_t needs = 0;
};

// Each trial starts from the page that the last accepted one left in the drive.
constexpr WriteModeTrial kWriteModeTrials[] = {
    {ToTrackAtOnce, {DEVINFO_TAO}},
    {ToVariablePackets, {DEVINFO_PACKET}},
    {ToSessionAtOnce, {DEVINFO_SAO}},
    {ToSubChannel<kWriteTypeSao, kDataBlockRawPq, 0>, {DEVINFO_SRAW16}, DEVINFO_SAO},
    {ToSubChannel<kWriteTypeSao, kDataBlockRawPackedPw, 0>, {DEVINFO_SRAW96P}, DEVINFO_SAO},
    {ToSubChannel<kWriteTypeSao, kDataBlockRawPw, kTrackModeData>,
     {DEVINFO_SRAW96R, DEVRWINFO_WRITE_CDTEXT},
     DEVINFO_SAO},
    {ToSubChannel<kWriteTypeRaw, kDataBlockRawPq, kTrackModeData>, {DEVINFO_RAW | DEVINFO_RAW16}},
    {ToSubChannel<kWriteTypeRaw, kDataBlockRawPackedPw, kTrackModeData>, {DEVINFO_RAW | DEVINFO_RAW96P}},
    {ToSubChannel<kWriteTypeRaw, kDataBlockRawPw, kTrackModeData>, {DEVINFO_RAW | DEVINFO_RAW96R}},
};

void TryWriteModes(DriveReader& reader, CapabilityWords& words) {
    if (reader.ModePage(kPageWriteParameters).Empty())
        return;
    _pri_ProbeWritePage(reader, false);
    for (const WriteModeTrial& trial : kWriteModeTrials) {
        // Checked against the words as they stand now, so a session-at-once bit gained earlier in
        // this loop lets the sub-channel trials go ahead. A refusal takes no bit away.
        if ((words.info & trial.needs) != trial.needs)
            continue;
        // A refused page would otherwise stay in the buffer, and the next change would build on
        // it.
        reader.ModePage(kPageWriteParameters);
        if (reader.SendWritePage(trial.change))
            words |= trial.accepted;
    }
}

bool MastersCdText(FeatureDescriptor cdMastering) {
    constexpr unsigned kSessionAtOnce = 5, kRwSubChannel = 0;
    return cdMastering.Flag(kSessionAtOnce) && cdMastering.Flag(kRwSubChannel);
}

} // namespace

CapabilityWords ProbeDrive(DriveReader& reader, uint32_t discInfo, DriveFigures& figures) {
    CapabilityWords words = ReadCapabilitiesPage(reader, figures);
    ReadSpeeds(reader, figures);
    ReadUnderrunProtection(reader, words);
    AddFeatureWords(words, [&reader](Feature feature) { return reader.ReadFeature(feature); });
    ReadMountRainierPage(reader, words);
    if (discInfo != 0 && !reader.ReadToc(kTocFormatCdText, true).Empty())
        words.rw |= DEVRWINFO_READ_CDTEXT;

    TryWriteModes(reader, words);
    if (!(words.rw & DEVRWINFO_WRITE_CDTEXT) && MastersCdText(reader.ReadFeature(Feature::CdMastering)))
        words.rw |= DEVRWINFO_WRITE_CDTEXT;
    // The drive still holds the page of the last accepted trial; this puts the plain one back.
    _pri_ProbeWritePage(reader, false);
    // Comes last, so that the bits found by the steps above all pass through it.
    RestrictToDisc(words, discInfo);
    return words;
}

HRESULT _pri_ProbeWritePage(DriveReader& reader, bool testWrite) {
    if (reader.ModePage(kPageWriteParameters).Empty())
        return reader.Drive().GetLastError();
    const bool accepted = reader.SendWritePage([testWrite](WritePage& page) {
        ToTrackAtOnce(page);
        page.testWrite = testWrite;
        page.multiSession = kMultiSessionNext;
        page.sessionFormat = 0;
    });
    if (accepted)
        return S_OK;

    // The buffer still holds the refused fields, so the second attempt starts from the page the
    // drive really has.
    reader.ModePage(kPageWriteParameters);
    const bool acceptedAtOnce = reader.SendWritePage([](WritePage& page) {
        page.writeType = kWriteTypeSao;
        page.linkSizeValid = page.copy = page.fixedPacket = false;
        page.multiSession = kMultiSessionNone;
        page.applicationCode = 0;
    });
    return acceptedAtOnce ? S_OK : Fail(E_MODE_SELECT_FAILED);
}

} // namespace tessaly
