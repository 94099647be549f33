#pragma once

// The DVD-Audio authoring engine, chorusmill.dll (CLSID_DvdAudioAuthor). COM counting.

#include "tessaly/data_source.h"
#include "tessaly/progress.h"

#include <stddef.h>

inline constexpr uint8_t DVDAUDIO_SECOND_CONTENT = 9;

/// One item. The initial values are those that the engine expects; their meaning is its own.
struct DvdAudioItemRecord {
    uint8_t reserved1[8] = {};
    uint8_t itemKind = 3;
    uint8_t reserved2[7] = {};
    uint8_t contentKind = 8;
    uint8_t reserved3[271] = {};
    IQVDataSource* content = nullptr;
    uint8_t reserved4[32] = {};
    /// DVDAUDIO_SECOND_CONTENT when `secondContent` is set.
    uint8_t secondContentKind = 0;
    uint8_t reserved5[271] = {};
    /// Optional: another source of the same bytes.
    IQVDataSource* secondContent = nullptr;
    uint8_t reserved6[2032] = {};
    uint32_t setting1 = 1;
    uint8_t setting2[4] = {0, 1, 0, 0};
    uint32_t setting3 = 2000;
    uint8_t setting4[4] = {0, 0x80, 0, 0};
    uint8_t reserved7[32] = {};
};
static_assert(sizeof(DvdAudioItemRecord) == 2688 && offsetof(DvdAudioItemRecord, contentKind) == 16 &&
              offsetof(DvdAudioItemRecord, content) == 288 &&
              offsetof(DvdAudioItemRecord, secondContentKind) == 328 &&
              offsetof(DvdAudioItemRecord, secondContent) == 600 &&
              offsetof(DvdAudioItemRecord, setting1) == 2640 &&
              offsetof(DvdAudioItemRecord, setting4) == 2652);

TESSALY_INTERFACE(IDvdAudioAuthor, "{03CC49CE-B09D-4993-965F-5A8DEDACE7BD}")
/// Tessaly reads none of the outputs.
struct IDvdAudioAuthor : IUnknown {
    /// A group takes up to 99 items.
    virtual HRESULT BeginGroup(uintptr_t* group) = 0;
    /// When it succeeds, the engine has taken over one reference to each source of the record.
    virtual HRESULT AddItem(DvdAudioItemRecord* record, uint32_t* first, uint32_t* second,
                            uintptr_t* item) = 0;
    /// Closes the group before the next one begins, and before `Build`.
    virtual HRESULT EndGroup() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    /// Fills VIDEO_TS and AUDIO_TS. Both folders are their parent, and end in a backslash.
    virtual HRESULT Build(const char* folder, const char* secondFolder, IKdvdProgress* progress,
                          uintptr_t reserved1 = 0, uintptr_t reserved2 = 0) = 0;
};
