/*
 * Queries a drive and writes its replies to a log as indented lines. Commands answered with raw
 * bytes go through Dump, which checks the arguments, attaches a DriveReader and hands a body the
 * reader and a Report; the body asks for a reply and passes it to the Report function that knows
 * its layout. An empty reply counts as a refusal and becomes a line or is left out, so the HRESULT
 * still says success. DumpDeviceIdentity and DumpDiscSummary use IQVDeviceInfo instead and return
 * its failures. TocDump keeps track numbers between its steps, so their order matters.
 */
#include "device/dumps/dumps.h"

#include "cdformat/sector_mode.h"
#include "device/dumps/reply_lines.h"
#include "device/quirks.h"
#include "runtime/com/hand_counted.h"
#include "runtime/dumps.h"
#include "tessaly/agent.h"
#include "tessaly/tape.h"

namespace tessaly {
namespace {

constexpr uint32_t kTrackReplySize = 48;

/// Runs `body` with a reader of the drive and a report into the log.
template <class Body>
HRESULT Dump(IQVDeviceBase* drive, int32_t level, IXLogUtil* log, Body body) {
    if (!drive || !log)
        return Fail(E_INVALIDARG);
    DriveReader reader;
    // A failed attach ends the dump with its own HRESULT before the body has run. The body returns
    // nothing, so a command refused later cannot turn the result into a failure.
    RETURN_IF_FAILED(reader.Attach(*drive));
    body(reader, ReportTo(*log, level));
    return S_OK;
}

// An empty reply is the sign of a refusal, so `lines` runs only on a reply that has bytes. `lines`
// is a plain function pointer: a report that needs a further argument, such as ReportModePages,
// has to make this choice itself.
void ReportOr(const Report& report, ByteView reply, void (*lines)(const Report&, ByteView),
              const char* refusal) {
    if (reply.Empty())
        report.Write(refusal);
    else
        lines(report, reply);
}

/// The dump of a command that takes only a buffer.
HRESULT DumpReply(IQVDeviceBase* drive, int32_t level, IXLogUtil* log,
                  BOOL (IQVDeviceBase::*command)(uint8_t*, uint32_t), uint32_t length,
                  void (*lines)(const Report&, ByteView), const char* refusal) {
    return Dump(drive, level, log, [&](DriveReader& reader, const Report& report) {
        // bind_front fixes the member function and the drive and leaves a callable of buffer and
        // size, the same shape as the lambdas given to Ask elsewhere. Commands with further
        // arguments, such as GetConfiguration, call Dump with a lambda of their own.
        ReportOr(report, reader.Ask(length, std::bind_front(command, drive)), lines, refusal);
    });
}

// Names the sector layout of a track from its READ TRACK INFORMATION reply, which gives the start
// address in bytes 8 to 11 and the track mode in the low bits of byte 5. Both checks may read from
// the disc, so this costs drive access and not just a table lookup.
const char* ContentType(IQVDeviceBase& drive, ByteView track) {
    enum : uint32_t { kFormless = 3, kForm2 = 5, kMixed = 6 };
    constexpr uint32_t kSampledBlock = 3, kVolumeDescriptorBlock = 16;
    static constexpr rows::Name kTypes[] = {
        {1, "Track content type: CDDA (2352 bytes)"},
        {2, "Track content type: Mode-1 (2048 bytes)"},
        {3, "Track content type: Mode-2, formless (2336 bytes)"},
        {4, "Track content type: Mode-2, Form-1 (2048 bytes)"},
        {5, "Track content type: Mode-2, Form-2 (2324 bytes)"},
        {6, "Track content type: Mode-2, MIX (2332 bytes)"},
        {rows::kOther, "Track content type: Unknown"},
    };
    // The sum is made in unsigned arithmetic and then turned signed, so a start before address
    // zero works too. A start of 1000 gives blocks 1003 and 1016; a start of 0xFFFFFF6A, which is
    // -150, gives -147 for the offset 3.
    const auto block = [start = track.Be32(8)](uint32_t offset) {
        return static_cast<int32_t>(start + offset);
    };
    const auto mode =
        static_cast<uint32_t>(DetectSectorMode(drive, block(kSampledBlock), track.Bits(5, 0, 4)));
    // The disc is asked about XA only when the sampled block was some kind of Mode-2, values 3 to
    // 5, because && stops at the first false operand. ISO 9660 puts its volume descriptors from
    // block 16 on, hence the second offset.
    const bool mixed =
        mode >= kFormless && mode <= kForm2 && IsCdRomXaDisc(drive, block(kVolumeDescriptorBlock));
    // On an XA disc the forms can vary from sector to sector, so one sampled block does not settle
    // the form: a detected 4 is then reported as 6, MIX. Modes 1 and 2 keep their own names.
    return rows::NameOf(kTypes, mixed ? kMixed : mode);
}

/// Each part is left out when the disc has no answer to it, as a blank one has no TOC.
class TocDump {
public:
    TocDump(DriveReader& reader, int32_t level, IXLogUtil& log)
        : m_reader(reader), m_level(level), m_log(log), m_report(ReportTo(log, level)) {}

    void Sessions() {
        // The reply has a four-byte header with the first and last session number in bytes 2 and
        // 3. The one entry after it starts at byte 4, which puts its track number at byte 6.
        const ByteView reply = m_reader.ReadToc(kTocFormatSessions, false);
        if (reply.Empty())
            return;
        m_report.Write("===== Session & Track information from ReadTocPmaAtip (0, 1, 0) =====");
        m_details.Print("First Session number = %d", reply.U8(kFirstNumberAt));
        m_details.Print("Last Session number = %d", LastTocNumber(reply));
        m_details.Print("First track in last complete session number = %d", reply.U8(kEntryTrackAt));
        m_details.Write("## First track of last session information ##");
        DumpTocEntry(m_level + 2, &m_log, reply);
        m_details.Write("## End of First track of last session information ##");
        m_report.Write("===== End of Session & Track information from ReadTocPmaAtip (0, 1, 0) =====");
    }

    // Must run before TrackInformation, which loops over the range stored here. If the TOC cannot
    // be read, the members keep their initial 1 and 0, an empty range.
    void Tracks() {
        const ByteView reply = m_reader.ReadToc(kTocFormatTracks, false, 1);
        if (reply.Empty())
            return;
        m_firstTrack = reply.U8(kFirstNumberAt);
        m_lastTrack = LastTocNumber(reply);
        m_report.Write("===== Session & Track information from ReadTocPmaAtip (0, 0, 1) =====");
        m_details.Print("First track number = %d", m_firstTrack);
        m_details.Print("Last track number = %d", m_lastTrack);
        // The counter is an int, so a last number of 255 still ends the loop; a byte would wrap to
        // 0. The TOC is read again from each track on, so that the first entry of every reply is
        // the track wanted.
        for (int track = m_firstTrack; track <= m_lastTrack; ++track) {
            m_details.Print("## Track information from ReadTocPmaAtip(0, 0, %d):", track);
            const ByteView entry = m_reader.ReadToc(kTocFormatTracks, false, static_cast<uint8_t>(track));
            if (!entry.Empty())
                DumpTocEntry(m_level + 2, &m_log, entry);
            m_details.Print("## End of Track information from ReadTocPmaAtip(0, 0, %d):", track);
        }
        m_report.Write("===== END of Session & Track information from ReadTocPmaAtip (0, 0, 1) =====");
    }

    // Asks for the lead-in as track 0, then the numbered tracks, then the invisible track. With
    // tracks 1 to 3 that makes five requests. Without a TOC the loop does nothing, but the lead-in
    // and the invisible track are still asked for, which is what a blank disc needs.
    void TrackInformation() {
        m_report.Write("===== Begin Track information from ReadTrackInformation command =====");
        m_details.Write("## Track information of Lead-in area (TOC content)");
        Track(0, "## !! Fail to show Track information of Lead-in area");
        m_details.Write("## End of Track information of Lead-in area (TOC content)");
        for (int track = m_firstTrack; track <= m_lastTrack; ++track)
            Track(track, Format("## !! Fail to show Track information of Track[#%d]", track));
        m_details.Write("## Track information of invisible/incomplete track");
        Track(kInvisibleTrack, "## !! Fail to show Track information ofinvisible/incomplete track");
        m_details.Write("## End of Track information of invisible/incomplete track");
    }

    void Atip() {
        using namespace rows;
        // This read passes true where the session and track reads pass false, as the ATIP holds
        // times in minutes, seconds and frames. The three numbers of each line are consecutive
        // bytes: 8 to 10 for the lead-in, 12 to 14 for the lead-out.
        const ByteView reply = m_reader.ReadToc(kTocFormatAtip, true);
        if (reply.Empty())
            return;
        m_report.Write("===== ATIP information =====");
        m_details.Write(Line("ATIP start time of Lead-in: %02d:%02d:%02d", BytesFrom(8)), reply);
        m_details.Write(Line("ATIP Last possible start time of lead out: %02d:%02d:%02d", BytesFrom(12)),
                        reply);
        m_report.Write("===== END of ATIP information =====");
    }

private:
    static constexpr size_t kFirstNumberAt = 2;
    static constexpr size_t kEntryTrackAt = 6;

    // Asks for one track by number and writes either its details or `refusal`. A reply goes on to
    // DumpTrackInformation along with the drive, which is then read again to find the content
    // type.
    void Track(uint32_t number, const std::string& refusal) {
        IQVDeviceBase& drive = m_reader.Drive();
        const ByteView reply = m_reader.Ask(kTrackReplySize, [&](uint8_t* data, uint32_t size) {
            return drive.ReadTrackInformation(data, size, kAddressByTrack, number);
        });
        if (reply.Empty())
            m_details.Write(refusal);
        else
            DumpTrackInformation(&m_log, m_level + 1, reply, &drive);
    }

    DriveReader& m_reader;
    int32_t m_level;
    IXLogUtil& m_log;
    Report m_report;
    // Members are initialized in the order of their declaration, so this must stay below m_report,
    // from which it is made.
    Report m_details = m_report.Deeper();
    // The first number lies above the last, so a loop over the range runs zero times until Tracks
    // has stored real numbers.
    int m_firstTrack = 1;
    int m_lastTrack = 0;
};

} // namespace

// Builds the sink through which the dumps here write their report lines. The returned Report holds
// a callable that refers to `log` and does not own it.
Report ReportTo(IXLogUtil& log, int32_t level) {
    // WriteFormatted flushes, so the log shows how far a drive came that hangs on the next command.
    auto* flushing = Borrow<IXLogUtil2>(&log);
    // The text is passed as an argument of "%s" and not as the format, because it can contain
    // strings from the drive, and a percent sign in them would be taken for a conversion. A log
    // without IXLogUtil2 gets the same text through WriteLine.
    const auto write = [&log, flushing](int32_t indent, const std::string& text, bool numbered) {
        if (flushing)
            flushing->WriteFormatted(indent, numbered, FALSE, "%s", text.c_str());
        else
            log.WriteLine(indent, text.c_str(), numbered, FALSE);
    };
    return {write, level};
}

// Does without Dump, since it needs IQVDeviceInfo and no raw replies. All three queries come
// before the first line is written, so a failure returns its HRESULT and leaves no half dump in
// the log.
HRESULT DumpDeviceIdentity(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    if (!drive || !log)
        return Fail(E_INVALIDARG);
    IQVDeviceInfo* info = nullptr;
    DriveModel model;
    uint32_t devInfo = 0, rwInfo = 0;
    RETURN_IF_FAILED(Borrow(drive, info));
    RETURN_IF_FAILED(model.Read(*drive));
    RETURN_IF_FAILED(info->GetDeviceInfo(&devInfo, &rwInfo));
    const std::string name = Printable(model.vendor + "  " + model.product + "  " + model.revision);
    DumpDeviceInfoFlags(level, Borrow<IXLogUtil2>(log), name.c_str(), devInfo);
    return DumpDeviceRWInfoFlags(level, Borrow<IXLogUtil2>(log), name.c_str(), rwInfo);
}

// Asks for the features from the first one on; ReportFeatures then walks the list in the reply.
HRESULT DumpFeatures(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    return Dump(drive, level, log, [&](DriveReader& reader, const Report& report) {
        const ByteView reply = reader.Ask(DriveReader::kShortReply, [&](uint8_t* data, uint32_t size) {
            return drive->GetConfiguration(data, size, kFeaturesFromStart, 0);
        });
        ReportOr(report, reply, ReportFeatures, "Device does not support Get Configuration command.");
    });
}

HRESULT DumpModePages(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    return Dump(drive, level, log, [&](DriveReader& reader, const Report& report) {
        const ByteView reply = reader.Ask(reader.FullLength(), [&](uint8_t* data, uint32_t size) {
            return drive->ModeSense(data, size, kPageControlCurrent, kPageAll);
        });
        // The choice is written out because ReportModePages takes a third argument. A drive that
        // offers IQVDevice_SeqAccess is treated as a tape, which changes how bytes 2 and 3 of the
        // reply header are read.
        if (reply.Empty())
            report.Write("Device does not support Mode sense command.");
        else
            ReportModePages(report, reply, Borrow<IQVDevice_SeqAccess>(drive) != nullptr);
    });
}

HRESULT DumpPerformance(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    return Dump(drive, level, log, [](DriveReader& reader, const Report& report) {
        report.Write("=============== Test_GetPerformance (param = 0x3) ==================");
        ReportOr(report, reader.ReadPerformance(kPerformanceTypeWriteSpeeds, 0), ReportWriteSpeeds,
                 "Can not get Performance(0x3) - Write speed properties");
        report.Write("=============== Test_GetPerformance (param = 0x0) ==================");
        // Writing and reading are separate requests, so one can be refused and reported while the
        // other still yields its lines.
        for (const uint8_t dataType : {kPerformanceOfWriting, kPerformanceOfReading})
            ReportOr(report, reader.ReadPerformance(kPerformanceTypeNominal, dataType),
                     ReportNominalPerformance, "Can not get Performance (0x0) - Performance");
    });
}

HRESULT DumpBufferCapacity(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    constexpr uint32_t kReplySize = 12;
    return Dump(drive, level, log, [&](DriveReader& reader, const Report& report) {
        // The command is sent twice, first with the block flag off and then on, and each reply or
        // refusal gets its own lines.
        for (const bool inBlocks : {false, true}) {
            const ByteView reply = reader.Ask(kReplySize, [&](uint8_t* data, uint32_t size) {
                return drive->ReadBufferCapacity(data, size, inBlocks);
            });
            if (reply.Empty())
                report.Write(inBlocks ? "Can not read buffer capacity (block = 1)"
                                      : "Can not read buffer capacity (block = 0)");
            else
                ReportBufferCapacity(report, reply, inBlocks);
        }
    });
}

// Works in two steps. The block counts are logged before the manufacturer is asked for, so a
// failure of the second query returns its HRESULT with the first lines already in the log.
HRESULT DumpDiscSummary(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    if (!drive || !log)
        return Fail(E_INVALIDARG);
    IQVDeviceInfo* info = nullptr;
    uint32_t discInfo = 0, freeBlocks = 0, totalBlocks = 0, usedBlocks = 0, blockSize = 0;
    RETURN_IF_FAILED(Borrow(drive, info));
    RETURN_IF_FAILED(info->GetDiscInfo(&discInfo, &freeBlocks, &totalBlocks, &usedBlocks, &blockSize));
    DumpDiscInfoFlags(level, Borrow<IXLogUtil2>(log), discInfo);
    const Report report = ReportTo(*log, level);
    report.Print("Total Block: %d blocks", totalBlocks);
    report.Print("Free Block: %d blocks", freeBlocks);
    report.Print("Used Block: %d blocks", usedBlocks);
    report.Print("Bytes per Block: %d bytes", blockSize);

    char type[DISC_TEXT_SIZE] = {}, maker[DISC_TEXT_SIZE] = {};
    uint32_t makerCode = 0;
    RETURN_IF_FAILED(info->GetDiscManufacturer(type, &makerCode, maker));
    report.Print("Disc Type = %s", type);
    report.Print("Disc Manufacture ID = %d", makerCode);
    report.Print("Disc Manufacture Name = %s", maker);
    return S_OK;
}

HRESULT DumpCapacity(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    // READ CAPACITY answers with two four-byte numbers, the last block address and the block
    // length.
    constexpr uint32_t kReplySize = 8;
    return DumpReply(drive, level, log, &IQVDeviceBase::ReadCapacity, kReplySize, ReportCapacity,
                     "Can not read capacity");
}

HRESULT DumpDiscInformation(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    return DumpReply(drive, level, log, &IQVDeviceBase::ReadDiscInformation, DriveReader::kShortReply,
                     ReportDiscInformation, "Can not read disc information");
}

HRESULT DumpFormatCapacities(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    constexpr uint32_t kReplySize = 1200;
    return DumpReply(drive, level, log, &IQVDeviceBase::ReadFormatCapacities, kReplySize,
                     ReportFormatCapacities, "!!FAIL:: =========== Read Format Capacities ==============");
}

HRESULT DumpDvdStructures(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    return Dump(drive, level, log, [&](DriveReader& reader, const Report& report) {
        // Stays 0 when the drive has no IQVDeviceInfoEx, and the disc is then handled as a DVD.
        uint32_t discExInfo = 0;
        if (auto* info = Borrow<IQVDeviceInfoEx>(drive))
            info->GetDiscInfoEx(nullptr, &discExInfo);
        const bool isBd = (discExInfo & DISCEXINFO_ANY_BD) != 0;
        auto* bd = Borrow<IQVDeviceBase12>(drive);
        // Handed to the report function, which calls it for the structures it wants. A BD needs
        // the extended command, which takes the media type; if the drive lacks IQVDeviceBase12 the
        // read returns FALSE without sending anything.
        const auto read = [&](uint8_t format, uint8_t layer, uint32_t address) {
            return reader.Ask(reader.FullLength(), [&](uint8_t* data, uint32_t size) {
                if (!isBd)
                    return drive->ReadDiscStructure(data, size, address, layer, format);
                return bd ? bd->ReadDiscStructureEx(data, size, address, layer, format, kStructureMediaBd, 0)
                          : FALSE;
            });
        };
        (isBd ? ReportBdStructures : ReportDvdStructures)(report, read);
    });
}

HRESULT DumpTocPmaAtip(IQVDeviceBase* drive, int32_t level, IXLogUtil* log) {
    // The Report is left unnamed because TocDump makes its own from the level and the log.
    return Dump(drive, level, log, [&](DriveReader& reader, const Report&) {
        TocDump dump(reader, level, *log);
        dump.Sessions();
        dump.Tracks();
        dump.TrackInformation();
        dump.Atip();
    });
}

// Takes a reply that has already been read, as TocDump::Track does. The drive is needed as well,
// because ContentType samples the track itself.
HRESULT DumpTrackInformation(IXLogUtil* log, int32_t level, ByteView reply, IQVDeviceBase* drive) {
    if (!drive || !log)
        return Fail(E_INVALIDARG);
    ReportTrackInformation(ReportTo(*log, level), reply, ContentType(*drive, reply));
    return S_OK;
}

HRESULT DumpTocEntry(int32_t level, IXLogUtil* log, ByteView reply) {
    if (!log)
        return Fail(E_INVALIDARG);
    ReportTocEntry(ReportTo(*log, level), reply);
    return S_OK;
}

} // namespace tessaly
