/*
 * Burns a session on a CD and, while nothing has been written, works through other write methods
 * when the drive refuses one. `Burn` and `BurnEx` fill in defaults and end in `BurnEx2`, which
 * inspects the disc, claims the drive, checks that the disc fits and calls `WriteSession`. The
 * attempts share one `CdBurn`, whose `parametersRefused` and `hasWritten` decide whether another
 * may follow. Changes to the session's write method or multi-session mode last for one attempt.
 */
#include "engines/cd/cd_engine.h"

#include "engines/cd/cd_writer.h"
#include "runtime/log.h"

namespace tessaly {
namespace {

constexpr const char* kSource = "XCDBurnEngine";

using Procedure = HRESULT (*)(CdBurn&);

HRESULT Refuse(HRESULT result, const char* line) {
    Log({.stamped = true, .share = Share::LogTimedError, .source = kSource}, "%s", line);
    return Fail(result);
}

HRESULT InspectDisc(const Drive& drive, uint32_t& discInfo) {
    OpenDrive open(*drive);
    RETURN_IF_FAILED(open.Open());
    RETURN_IF_FAILED(drive.info->GetDiscInfo(&discInfo));
    Log({.share = Share::None}, "CD-Burn: Target Disc information 0x%x (%d)", discInfo,
        static_cast<int32_t>(discInfo));
    RETURN_IF_FAILED(LogTarget(drive, kTargetSummary | DEVDUMP_TOCPMAATIP, "disc", true));
    // Closed by hand so that a failure to close is returned to the caller.
    return open.Close();
}

HRESULT CheckDisc(const CdBurn& burn) {
    // Tested first, because a value of 0 would also fail the CD test below and be reported as the
    // wrong medium.
    if (burn.discInfo == 0)
        return Refuse(E_NO_DISC, "!! FAILED: No disc found");
    if ((burn.discInfo & DISCINFO_ANY_CD) == 0)
        return Refuse(E_WRONG_MEDIA, "!! FAILED: ask for CD media");
    if ((burn.discInfo & (DISCINFO_ISEMPTY | DISCINFO_ISAPPENDABLE)) == 0)
        return Refuse(E_DISC_NOT_APPENDABLE, "!! FAILED: Can not add new session");
    // A disc with an open session is accepted for track-at-once, or when the flag has that session
    // closed first.
    if ((burn.discInfo & DISCINFO_ISSESSIONAPPENDABLE) != 0 &&
        burn.parameters.GetWriteMethod() != WRITEMETHOD_TAO &&
        (burn.flags & BURNPARAM_CLOSEOPENSESSIONFIRST) == 0)
        return Refuse(E_SESSION_NOT_APPENDABLE, "!! FAILED: Can not append to open session");
    return S_OK;
}

bool WasCueSheetRefused(const CdBurn& burn, HRESULT result) {
    // `hasWritten` bars a repeat: once data is on the disc, another attempt would not start from
    // the same state.
    return result == E_WRITE_PARAMETERS_REFUSED && !burn.hasWritten;
}

bool WereParametersRefused(const CdBurn& burn) {
    // Reads the flag in `burn`, not the result, so a caller can test it without knowing which code
    // the attempt returned.
    return burn.parametersRefused && !burn.hasWritten;
}

/// Offers a session that was to close the disc once more with the disc left open. The other way round
/// would close a disc that the host keeps open for a further session.
HRESULT RetryLeavingDiscOpen(CdBurn& burn, Procedure procedure, const char* line) {
    Log({}, "%s", line);
    return WithSessionMode(burn.parameters, WRITEMETHOD_DAO, MS_MULTI, [&] { return procedure(burn); });
}

// Up to three more attempts for a session in MS_FINAL mode: DAO with MS_MULTI, SAO with MS_FINAL,
// then SAO with MS_MULTI. In other modes only SAO is tried. The sequence stops at the first result
// that is not a refused cue sheet.
HRESULT RetryCueSheet(CdBurn& burn, HRESULT result) {
    Log({.stamped = true, .share = Share::LogError, .source = kSource}, "!! FAILED: Fail to send Cue-Sheet");
    const bool wasFinal = burn.parameters.GetMultiSessionMode() == MS_FINAL;
    if (wasFinal)
        result = RetryLeavingDiscOpen(burn, _BurnDAO, "** Try to set as 'MS_MULTI' and try again");
    // Sessions with R-W data get no SAO attempt; the DAO retry above is their last.
    if (burn.hasRWData)
        return result;
    if (WasCueSheetRefused(burn, result))
        result = _BurnSAO(burn);
    if (wasFinal && WasCueSheetRefused(burn, result))
        result = RetryLeavingDiscOpen(burn, _BurnSAO, "** Try to set as 'MS_MULTI' mode and try again");
    return result;
}

// Changes the write method but keeps the multi-session mode, so the fallback leaves the disc open
// or closed as the session asked.
HRESULT FallBackTo(CdBurn& burn, const char* line, uint8_t writeMethod, Procedure procedure) {
    Log({.share = Share::LogDetail}, "%s", line);
    return WithSessionMode(burn.parameters, writeMethod, burn.parameters.GetMultiSessionMode(),
                           [&] { return procedure(burn); });
}

/// Whether a track brings R-W sub-channel data.
bool HasRWData(IQVTrackMgr& session) {
    // Stays 0 if the count cannot be read, and the session then passes as one without R-W data.
    uint32_t count = 0;
    session.GetTrackCount(&count);
    for (int32_t index = 0; index < static_cast<int32_t>(count); ++index) {
        IQVTrack* track = nullptr;
        if (SUCCEEDED(session.GetTrack(index, &track)) && track &&
            track->GetSubChannelType() != SUBCHANNEL_NONE)
            return true;
    }
    return false;
}

HRESULT WriteSession(CdBurn& burn, bool retryCueSheet) {
    const uint8_t method = burn.parameters.GetWriteMethod();
    // Any method other than TAO and RAW is burned as DAO.
    HRESULT result = method == WRITEMETHOD_TAO   ? _BurnTAO(burn)
                     : method == WRITEMETHOD_RAW ? _BurnRAW(burn)
                                                 : _BurnDAO(burn);
    // Only a session set to DAO itself gets the cue-sheet retries. When they are turned off, the
    // refusal falls through to TAO at the end.
    if (method == WRITEMETHOD_DAO && retryCueSheet && WasCueSheetRefused(burn, result))
        result = RetryCueSheet(burn, result);
    // R-W data rules out every change of method below, so the first outcome stands.
    if (burn.hasRWData)
        return result;

    const auto tryTrackAtOnce = [&] {
        return FallBackTo(burn, "** Try to use TAO and try again", WRITEMETHOD_TAO, _BurnTAO);
    };
    if (WereParametersRefused(burn)) {
        Log({.stamped = true, .share = Share::LogTimedError, .source = kSource},
            "!! Set write parameter fail.");
        // After refused parameters, RAW moves on to SAO and then TAO, TAO moves to SAO, and DAO
        // skips this step and goes straight to TAO.
        if (method != WRITEMETHOD_DAO)
            result = FallBackTo(burn, "** Try to use SAO and try again", WRITEMETHOD_DAO, _BurnSAO);
        if (method != WRITEMETHOD_TAO && WereParametersRefused(burn))
            result = tryTrackAtOnce();
    }
    // Also catches a cue sheet that is still refused, whether after the DAO retries or after RAW
    // fell back to SAO.
    if (method != WRITEMETHOD_TAO && (WereParametersRefused(burn) || WasCueSheetRefused(burn, result)))
        result = tryTrackAtOnce();
    return result;
}

/// Has the drive look at the disc anew, after a test write or before a further session.
void RefreshDrive(const Drive& drive, bool wasTestWrite) {
    // If the drive cannot be opened these commands are skipped, but the device information is
    // still refreshed below.
    if (OpenDrive open(*drive); SUCCEEDED(open.Open())) {
        if (wasTestWrite) {
            ClearTestWriteBit(drive);
        } else {
            drive->AuxQueryC();
            SpinUpAgain(drive);
        }
    }
    drive.client->RefreshDeviceInfo(1);
    Log({}, "%s",
        wasTestWrite ? "** Try to reset write-test mode to refresh the disc content"
                     : "** Try to re-initialize the disc content");
}

} // namespace

HRESULT CXCDBurnEngine::Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                             uint32_t burnFlags, uint32_t option) {
    return BurnEx(session, agent, progress, burnFlags, option, 0, 0);
}

HRESULT CXCDBurnEngine::BurnEx(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                               uint32_t burnFlags, uint32_t option, uint8_t useStartAddress,
                               uint32_t startAddress) {
    // The last two arguments allow the cue-sheet retry and ask for a reset after a test write. A
    // real burn through this path therefore gets no refresh.
    return BurnEx2(session, agent, progress, burnFlags, option, useStartAddress, startAddress, 0, 1);
}

HRESULT CXCDBurnEngine::BurnEx2(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                                uint32_t burnFlags, uint32_t /*option*/, uint8_t useStartAddress,
                                uint32_t startAddress, uint8_t noCueSheetRetry, uint8_t resetTestWrite) {
    const HRESULT result = Guard([&] {
        if (!session)
            return Fail(E_INVALIDARG);
        Drive drive;
        RETURN_IF_FAILED(drive.Attach(agent));
        uint32_t discInfo = 0;
        // Must come before the claim: `LogTarget` leaves a busy drive alone, so the disc would
        // otherwise go undescribed.
        RETURN_IF_FAILED(InspectDisc(drive, discInfo));
        DriveClaim claim(drive, "CD-Burn", Share::LogText);
        RETURN_IF_FAILED(claim.Take());

        const bool isTest = TestWriteMode(drive, burnFlags).IsOn();
        // Set up only after the claim succeeds, so a drive that belongs to another job is not
        // touched. Being declared after `claim`, it runs before the claim is released, and it also
        // runs when `CheckDisc` refuses the disc.
        const ScopeExit refresh([&] {
            // A test write with `resetTestWrite` 1 has its test bit cleared, and a real burn with
            // 0 has the disc spun up again. The two other pairings do nothing.
            if (isTest == (resetTestWrite != 0))
                RefreshDrive(drive, isTest);
        });

        IQVSessionParameter* parameters = nullptr;
        RETURN_IF_FAILED(Borrow(session, parameters));
        CdBurn burn{*session, *parameters, drive, BurnProgress(progress, isTest), burnFlags, discInfo, {}};
        if (useStartAddress)
            burn.startAddress = static_cast<int32_t>(startAddress);
        // Filled in before `WriteSession`, which reads it to decide which fallbacks are open.
        burn.hasRWData = HasRWData(*session);
        RETURN_IF_FAILED(CheckDisc(burn));
        return WriteSession(burn, !noCueSheetRetry);
    });

    // Early returns inside the guarded block end up here too, so a refused disc is logged a second
    // time with its code.
    if (SUCCEEDED(result))
        Log({.stamped = true}, "** OK to burn data");
    else
        Log({.stamped = true, .share = Share::LogTimedError, .source = kSource},
            "!! FAILED to burn data: Error Code (0x%x)", Code(result));
    return Record(result);
}

} // namespace tessaly
