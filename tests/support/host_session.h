/*
 * Implements the track and session interfaces on the host's side. SourcelessTrack gives fixed
 * answers and remembers nothing it is told. HostSession puts one given track in front of a session
 * made by the module: it answers the track count and track lookup itself and forwards the other
 * session calls unchanged. It takes no references, so both the module's session and the track must
 * outlive it.
 */
#pragma once

#include "tessaly/host/com_object.h"
#include "tessaly/session.h"
#include "tessaly/track.h"

namespace tessaly::test {

/// A host's track that answers `GetDataSource` with `answer` and no source: with S_OK, as a careless
/// host's may.
class SourcelessTrack final : public host::ComObject<IQVTrack> {
public:
    // Returned by GetDataSource alone. A failure code makes the track fail openly, while S_OK
    // makes it claim success with a null source.
    HRESULT answer = S_OK;

    /// Tracks are hand-counted, so this adds no reference.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    // Both ways of giving the track a source are refused, so it stays without one.
    HRESULT SetDataSource(IQVDataSource*) override { return E_NOTIMPL; }
    HRESULT SetSourceFile(const char*, uint32_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT GetDataSource(IQVDataSource** source) override;
    // The setters from here on drop their values: after SetStartAddress(150) the getter still
    // returns 0.
    void SetStartAddress(uint32_t) override {}
    uint32_t GetStartAddress() override { return 0; }
    void SetPregap(uint32_t) override {}
    uint32_t GetPregap() override { return 0; }
    void SetTrackValue(uint32_t) override {}
    uint32_t GetTrackValue() override { return 0; }
    // The fixed answers have to agree with one another: a Mode 1 block type goes with control
    // nibble 4, the bit that marks a data track.
    uint32_t GetBlockType() override { return BLOCKTYPE_MODE1; }
    uint32_t GetSubChannelType() override { return SUBCHANNEL_NONE; }
    // The ISRC getters fail without touching the buffer, in line with IsISRCValid, so a caller
    // must check the result before reading it.
    HRESULT SetISRC(const char*) override { return E_FAIL; }
    BOOL IsISRCValid() override { return FALSE; }
    HRESULT GetISRCCountry(char*) override { return E_FAIL; }
    HRESULT GetISRCOwner(char*) override { return E_FAIL; }
    HRESULT GetISRCYear(char*) override { return E_FAIL; }
    HRESULT GetISRCSerial(char*) override { return E_FAIL; }
    void SetCopyPermitted(BOOL) override {}
    BOOL GetCopyPermitted() override { return TRUE; }
    void SetPreEmphasis(BOOL) override {}
    BOOL GetPreEmphasis() override { return FALSE; }
    void SetChannelMode(uint32_t) override {}
    uint32_t GetChannelMode() override { return 0; }
    uint8_t GetControlNibble() override { return 4; }
    uint32_t GetSectorType() override { return 8; }
};

/// A host's session of one track, which is `track`, or null with S_OK when that is. Every other
/// interface, and every other call, is that of `module`, a session that the module made.
class HostSession final : public host::ComObject<IQVTrackMgr> {
public:
    // `track` may be null; `module` has to be a live session, as most calls go straight to it.
    HostSession(IQVTrackMgr& module, IQVTrack* track) : m_module(module), m_track(track) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    // The new track belongs to the module's session and does not show up here: GetTrackCount still
    // says 1, and GetTrack(0) still gives the track from the constructor.
    HRESULT CreateTrack(IQVTrack** track) override { return m_module.CreateTrack(track); }
    HRESULT GetTrackCount(uint32_t* count) override;
    HRESULT GetTrack(int32_t index, IQVTrack** track) override;
    // Nothing about `m_track` is passed along, so the cue sheet is whatever the module's session
    // makes of its own tracks.
    HRESULT GetCueSheet(uint32_t startLba, CueSheetEntry* entries, uint32_t* count,
                        uint8_t hostPregapData) override {
        return m_module.GetCueSheet(startLba, entries, count, hostPregapData);
    }
    HRESULT GetCueSheetEx(uint32_t startLba, uint32_t leadInLength, CueSheetEntry** entries, uint32_t* bytes,
                          uint32_t variant, uint8_t cdText) override {
        return m_module.GetCueSheetEx(startLba, leadInLength, entries, bytes, variant, cdText);
    }
    // Lays out the module's session; `m_track` gets no start address from this call.
    HRESULT Layout(uint32_t startLba, int32_t gaps) override { return m_module.Layout(startLba, gaps); }
    HRESULT SetMCN(const char* digits) override { return m_module.SetMCN(digits); }
    HRESULT GetMCN(char* digits) override { return m_module.GetMCN(digits); }
    BOOL IsMCNValid() override { return m_module.IsMCNValid(); }
    HRESULT SetCDTextItem(int32_t track, uint32_t packType, int32_t block, const char* text) override {
        return m_module.SetCDTextItem(track, packType, block, text);
    }
    HRESULT RemoveCDTextItem(int32_t track, uint32_t packType, int32_t block) override {
        return m_module.RemoveCDTextItem(track, packType, block);
    }
    BOOL HasCDTextItem(int32_t block) override { return m_module.HasCDTextItem(block); }
    const CDTextItem* GetCDTextItem(int32_t track, int32_t block, uint32_t packType) override {
        return m_module.GetCDTextItem(track, block, packType);
    }
    HRESULT SetCDTextLanguage(int32_t block, uint32_t code) override {
        return m_module.SetCDTextLanguage(block, code);
    }
    uint32_t GetCDTextLanguage(int32_t block) override { return m_module.GetCDTextLanguage(block); }
    BOOL IsCDTextSupported() override { return m_module.IsCDTextSupported(); }

private:
    IQVTrackMgr& m_module;
    // A plain pointer that GetTrack hands out as it is, null included.
    IQVTrack* m_track;
};

} // namespace tessaly::test
