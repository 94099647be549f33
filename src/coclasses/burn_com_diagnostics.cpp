/*
 * Writes the chosen diagnostics of a drive to a log. DumpDeviceInfo opens the drive if needed and
 * passes the selection to WriteBlocks, which walks kBlocks and runs the entries whose bits are
 * set, with the tape test last. TestWriteModes, one of those blocks, offers the drive combinations
 * of write type, block form and track mode and logs which it accepts. DumpDeviceInfo puts the
 * drive's open state back afterwards, and TestWriteModes the client settings it changes.
 */
#include "coclasses/burn_com.h"

#include "device/dumps/dumps.h"
#include "device/write_parameter.h"
#include "dlt/dlt_output.h"
#include "model/session/track_manager.h"
#include "runtime/component_loader.h"
#include "tessaly/components/log_utility.h"
#include "tessaly/tape.h"

namespace tessaly {
namespace {

using TestFunction = HRESULT (*)(IQVDeviceBase*, uint32_t selection, int32_t level, IXLogUtil*);

// Gives a dump that takes no selection the TestFunction signature. The dump is a template
// argument, so each instance is an ordinary function whose address fits the constexpr table.
template <HRESULT (*Dump)(IQVDeviceBase*, int32_t, IXLogUtil*)>
HRESULT Plain(IQVDeviceBase* drive, uint32_t /*selection*/, int32_t level, IXLogUtil* log) {
    return Dump(drive, level, log);
}

HRESULT TocBlock(IQVDeviceBase* drive, uint32_t selection, int32_t level, IXLogUtil* log) {
    // The full selection puts two more dumps in front. Their results are dropped, so only
    // TestTocPmaAtip decides how this block ends.
    if (selection & DEVDUMP_TOCPMAATIP_FULL) {
        for (const auto dump : {DumpDiscSummary, DumpDeviceIdentity}) {
            dump(drive, level, log);
            ReportTo(*log, 0).Write("");
        }
    }
    return COVXBurnCom::TestTocPmaAtip(drive, selection, level, log);
}

struct Block {
    // One matching bit is enough, so an entry with two bits runs for either of them.
    uint32_t bits;
    const char* title;
    TestFunction run;
};

// The order here is the order of the blocks in the log.
constexpr Block kBlocks[] = {
    {DEVDUMP_PROFILE, "Profile page", Plain<DumpFeatures>},
    {DEVDUMP_FEATURE, "Feature page", Plain<DumpModePages>},
    {DEVDUMP_PERFORMANCE, "Get performance", Plain<DumpPerformance>},
    {DEVDUMP_BUFFERCAPACITY, "GetBufferCapacity", Plain<DumpBufferCapacity>},
    {DEVDUMP_READCAPACITY, "ReadCapacity", Plain<DumpCapacity>},
    {DEVDUMP_DISCINFO, "Disc information", Plain<DumpDiscSummary>},
    {DEVDUMP_DEVICEINFO, "Device information", Plain<DumpDeviceIdentity>},
    {DEVDUMP_READDISCINFORMATION, "ReadDiscInformation", Plain<DumpDiscInformation>},
    {DEVDUMP_DVDSTRUCTURE, "ReadDVDStructure", Plain<DumpDvdStructures>},
    {DEVDUMP_TESTWRITEMODE, "Test Write Mode", COVXBurnCom::TestWriteModes},
    {DEVDUMP_TOCPMAATIP | DEVDUMP_TOCPMAATIP_FULL, "Test TOCPMAATIP", TocBlock},
    {DEVDUMP_FORMATCAPACITY, "FormatCapacity", Plain<DumpFormatCapacities>},
};

// The parser's findings go to a file of their own; the caller's log only gets the lines around
// them.
HRESULT ParseTapeToFile(CXDltOutput& output, IQVDevice_SeqAccess& tape) {
    ComPtr<ILogFile> file;
    ComPtr<IXLogUtil2> log;
    RETURN_IF_FAILED(CreateComponent(CLSID_LogUtility, file));
    RETURN_IF_FAILED(file->Open("c:\\Orvane_DLT_DDPInfo.txt", FALSE, TRUE, TRUE, TRUE));
    RETURN_IF_FAILED(QueryCom(file.Get(), log));
    return output.ParseTape(&tape, 0, log.Get());
}

HRESULT TestTape(IQVDeviceBase& drive, int32_t level, IXLogUtil& log) {
    const Report report = ReportTo(log, level);
    report.Write("===== Begin of Test DLT =====");
    CXDltOutput output;
    IQVDevice_SeqAccess* tape = nullptr;
    // A drive without the tape interface ends the test here, so the log then has the opening line
    // but no closing one.
    RETURN_IF_FAILED(Borrow(&drive, tape));
    report.Deeper().Write(" ================ DLT/DDP parser ====================");
    RETURN_IF_FAILED(ParseTapeToFile(output, *tape));
    report.Deeper().Write(" ================ End of DLT/DDP parser ====================");
    report.Write("===== End of Test DLT =====");
    ReportTo(log, 0).Write("");
    return S_OK;
}

HRESULT WriteBlocks(IQVDeviceBase& drive, uint32_t selection, int32_t level, IXLogUtil& log) {
    const Report report = ReportTo(log, level);
    HRESULT result = S_OK;
    for (const Block& block : kBlocks) {
        if ((selection & block.bits) == 0)
            continue;
        report.Print("===== Begin of %s =====", block.title);
        // A failing block does not stop the ones after it, and its end line is still written. The
        // variable holds the answer of the last block that ran, or S_OK if none was selected.
        result = Record(block.run(&drive, selection, level + 1, &log));
        report.Print("===== End of %s =====", block.title);
        ReportTo(log, 0).Write("");
    }
    // When the tape test is selected, its result is the one returned.
    return selection & DEVDUMP_TESTDLT ? TestTape(drive, level, log) : result;
}

constexpr rows::Name kWriteTypes[] = {
    {kWriteTypeTao, "TAO"},
    {kWriteTypeSao, "SAO"},
    {kWriteTypePacket, "PACKET"},
    {kWriteTypeRaw, "RAW"},
};

constexpr uint8_t kPlainSession = 0x00, kCdiSession = 0x10, kXaSession = 0x20;
constexpr rows::Name kSessionFormats[] = {
    {kPlainSession, "CDDA/CDROM"}, {kCdiSession, "CD-I"}, {kXaSession, "CD-XA"}};

// Pairs a data block type with the session format it is tried under.
struct BlockForm {
    uint8_t dataBlockType;
    uint8_t sessionFormat;
    const char* name;
};

// Types 10 to 13 go with the CD-XA format and the others with the plain one. The number in
// brackets in a name is the data block type.
constexpr BlockForm kBlockForms[] = {
    {0, kPlainSession, "RAW2352(0)"},   {1, kPlainSession, "RAW2368(1)"},
    {2, kPlainSession, "RAW2448(2)"},   {3, kPlainSession, "RAW2448(3)"},
    {8, kPlainSession, "M1-2048(8)"},   {9, kPlainSession, "M2-2336(9)"},
    {10, kXaSession, "M2-F1-2048(10)"}, {11, kXaSession, "M2-F1-2056(11)"},
    {12, kXaSession, "M2-F2-2324(12)"}, {13, kXaSession, "MIX-2332(13)"},
};

constexpr rows::Name kTrackModes[] = {{kTrackModeData, "DATA"}, {0, "AUDIO"}};

// Offers one combination to the drive. The session has no tracks; it only carries the multisession
// mode, write method and session format to SetWriteParameters, while the block type and track mode
// travel in the parameters.
HRESULT TryWriteMode(IQVDeviceAction& action, IXLogUtil& log, const rows::Name& writeType,
                     const BlockForm& form, const rows::Name& trackMode) {
    CXTrackManager session;
    session.SetMultiSessionMode(MS_MULTI);
    session.SetWriteMethod(static_cast<uint8_t>(writeType.value));
    session.SetSessionFormat(form.sessionFormat);
    CXWriteParameter parameters;
    parameters.SetDataBlockType(form.dataBlockType);
    parameters.SetTrackMode(static_cast<uint8_t>(trackMode.value));

    const HRESULT result = action.SetWriteParameters(&parameters, &session, FALSE);
    const bool accepted = SUCCEEDED(result);
    // Accepted combinations are logged at level 0 and refused ones at level 1, where the sense
    // error follows.
    ReportTo(log, accepted ? 0 : 1)
        .Print("%s: write in [%s]-[%s]-[%s]-[%s]", accepted ? "@@@@ OK" : "!--! Fail", writeType.text,
               form.name, rows::NameOf(kSessionFormats, form.sessionFormat), trackMode.text);
    if (!accepted)
        action.ReportSenseError(Borrow<IXLogUtil2>(&log));
    return result;
}

} // namespace

HRESULT COVXBurnCom::DumpDeviceInfo(IQVDeviceBase* agent, uint32_t selection, uint32_t level,
                                    IXLogUtil* log) {
    constexpr uint32_t kTimeoutSeconds = 60;
    if (!agent || !log)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        const auto indent = static_cast<int32_t>(level);
        const auto refuse = [&](HRESULT result, const char* line) {
            ReportTo(*log, indent).Write(line);
            return Fail(result);
        };
        // A drive left open is busy to every job, and some blocks close one that the caller needs open.
        const bool wasOpen = agent->IsOpen() != FALSE;
        // Compares the state at exit with the one at entry, so it acts only on a difference: a
        // drive that came closed and was opened below is closed, and one that came open but was
        // closed by a block is opened again. It stands before the open so that every later return
        // passes through it.
        const ScopeExit restore([&] {
            if (wasOpen != (agent->IsOpen() != FALSE))
                wasOpen ? agent->Open() : agent->Close();
        });
        if (const HRESULT result = wasOpen ? S_OK : agent->Open(); FAILED(result))
            return refuse(result, " == FAILED! Can not open drive!! ==");
        agent->SetCommandTimeout(kTimeoutSeconds);
        IQVDeviceClient* client = nullptr;
        // The pointer is not used further; this only makes sure that the drive has the interface
        // before a block starts.
        if (const HRESULT result = Borrow(agent, client); FAILED(result))
            return refuse(result, " == FAILED! can not get IQVDeviceClient interface ==");
        return WriteBlocks(*agent, selection, indent, *log);
    });
}

HRESULT COVXBurnCom::TestWriteModes(IQVDeviceBase* drive, uint32_t /*selection*/, int32_t /*level*/,
                                    IXLogUtil* log) {
    constexpr uint32_t kTrialSpeed = 688;
    if (!drive || !log)
        return Fail(E_INVALIDARG);
    IQVDeviceAction* action = nullptr;
    IQVDeviceClient* client = nullptr;
    RETURN_IF_FAILED(Borrow(drive, action));
    RETURN_IF_FAILED(Borrow(drive, client));

    // Without its test-write flag, the host's next trial run would record for real.
    const ScopeExit restore([client, underrunFree = client->GetBufferUnderrunFree(),
                             testWrite = client->GetTestWrite(), speed = client->GetWriteSpeed()] {
        client->SetBufferUnderrunFree(underrunFree);
        client->SetTestWrite(testWrite);
        client->SetWriteSpeed(speed);
    });
    // The guard above read the old values when it was built, so these setters must stay below it.
    client->SetBufferUnderrunFree(0);
    client->SetTestWrite(0);
    client->SetWriteSpeed(kTrialSpeed);

    HRESULT result = S_OK;
    // Four write types, ten block forms and two track modes make 80 trials. A refusal does not end
    // the loop, and the result returned is that of the final trial, RAW with MIX-2332(13) and
    // AUDIO.
    for (const rows::Name& writeType : kWriteTypes) {
        for (const BlockForm& form : kBlockForms) {
            for (const rows::Name& trackMode : kTrackModes)
                result = TryWriteMode(*action, *log, writeType, form, trackMode);
        }
    }
    return result;
}

} // namespace tessaly
