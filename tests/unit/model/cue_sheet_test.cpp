/*
 * Compares the cue sheets that a session builds with literal bytes, eight to an entry. A test adds
 * tracks through the inherited fake session, sets attributes on the session or the returned track,
 * and then fetches a sheet with Extended or Plain, which both start at block -150. A position is
 * held in an entry's last three bytes as minute, second and frame in binary, so 00 1C 32 is 28 *
 * 75 + 50 = 2150.
 */
#include "model/session/cue_sheet.h"

#include "fake_source.h"

#include <objbase.h>

namespace tessaly::test {
namespace {

struct Cue : testing::Test, FakeSession {
    /// Empty when the variant is refused.
    Bytes Extended(uint32_t variant, bool cdText = false, uint32_t cueForm = 0) {
        // The entries arrive in memory that the caller frees, with a size in bytes. On refusal the
        // pointer is null, the copied range is empty and CoTaskMemFree ignores the null.
        CueSheetEntry* entries = nullptr;
        uint32_t size = 0;
        const HRESULT result = session->GetCueSheetEx(-150, 0, &entries, &size, variant, cdText, cueForm);
        EXPECT_EQ(result, entries ? S_OK : E_FAIL);
        const Bytes sheet(reinterpret_cast<uint8_t*>(entries), reinterpret_cast<uint8_t*>(entries) + size);
        CoTaskMemFree(entries);
        return sheet;
    }

    Bytes Plain(bool hostPregapData) {
        // Room for lead-in, lead-out and two entries a track; the count that comes back is in
        // entries, not bytes.
        Bytes sheet((2 * sources.size() + 2) * 8);
        uint32_t count = 0;
        EXPECT_EQ(session->GetCueSheet(-150, reinterpret_cast<CueSheetEntry*>(sheet.data()), &count,
                                       hostPregapData),
                  S_OK);
        sheet.resize(count * 8);
        return sheet;
    }
};

TEST_F(Cue, OnlyTheFirstTrackGetsAPregapUnlessAllAreToShowOne) {
    Add(BLOCKTYPE_AUDIO, 1000);
    Add(BLOCKTYPE_AUDIO, 1000);
    EXPECT_EQ(Extended(0), Hex("01 00 00 01 00 00 00 00  21 01 00 00 00 00 00 00  21 01 01 00 00 00 02 00"
                               "21 02 01 00 00 00 0F 19  01 AA 01 01 00 00 1C 32"));
    // Track 2 now gains an index 0 at 00 0D 19, which is 1000, 150 blocks before its start at
    // 1150.
    EXPECT_EQ(Extended(0, true, 2),
              Hex("21 00 00 41 00 00 00 00  21 01 00 00 00 00 00 00  21 01 01 00 00 00 02 00"
                  "21 02 00 00 00 00 0D 19  21 02 01 00 00 00 0F 19  01 AA 01 01 00 00 1C 32"));
    EXPECT_EQ(Extended(3, true).at(0), 0x01);
}

TEST_F(Cue, CarriesCatalogueNumberIsrcControlAndSubChannel) {
    session->SetMCN("1234567890128");
    session->SetFirstTrackNumber(7);
    Add(BLOCKTYPE_MODE1, 10, SUBCHANNEL_PACKED).SetISRC("USABC2400000");
    CXTrack& audio = Add(BLOCKTYPE_AUDIO, 10, SUBCHANNEL_RAW);
    audio.SetISRC("USABC2400001");
    audio.SetCopyPermitted(FALSE);
    audio.SetPreEmphasis(TRUE);
    audio.SetChannelMode(1);
    audio.SetPregap(5);
    // The audio's index 0 lies 150 blocks behind the data track's end: 150 + 10 + 150 = 310 is 00
    // 04 0A, and the pregap of 5 puts index 1 at 315. Only the audio track's ISRC appears.
    EXPECT_EQ(Extended(0), Hex("42 31 32 33 34 35 36 37  42 38 39 30 31 32 38 00  41 00 00 14 00 00 00 00"
                               "41 07 00 D0 00 00 00 00  41 07 01 D0 00 00 02 00"
                               "93 08 55 53 41 42 43 32  93 08 34 30 30 30 30 31"
                               "91 08 00 40 00 00 04 0A  91 08 01 40 00 00 04 0F  01 AA 01 01 00 00 04 19"));
    EXPECT_EQ(Extended(5).at(5 * 8), 0x03);
}

TEST_F(Cue, EachVariantHasItsDataForms) {
    const struct {
        uint32_t variant;
        size_t entry;
        // One byte for each block type from 0 to 8; FF marks a refused variant.
        const char* formByBlockType;
    } cases[] = {
        {0, 2, "00 00 10 30 20 20 20 10 30"}, {1, 2, "00 00 11 31 21 21 21 11 21"},
        {2, 2, "FF FF FF 30 20 20 20 FF 30"}, {4, 2, "FF FF 10 FF FF FF FF 10 FF"},
        {7, 0, "01 14 14 34 24 24 24 14 24"}, {6, 3, "01 14 14 34 34 34 34 14 34"},
    };
    Add(BLOCKTYPE_AUDIO, 1);
    for (const auto& row : cases) {
        Bytes forms;
        for (sources[0]->blockType = 0; sources[0]->blockType <= 8; ++sources[0]->blockType) {
            const Bytes sheet = Extended(row.variant);
            forms.push_back(sheet.empty() ? 0xFF : sheet.at(row.entry * 8 + 3));
        }
        EXPECT_EQ(forms, Hex(row.formByBlockType)) << row.variant;
    }
}

TEST_F(Cue, ThePlainSheetSaysWhoMakesThePregapsAndAnnouncesMixedFormAsXa) {
    Add(BLOCKTYPE_MODE2_MIXED, 10);
    Add(BLOCKTYPE_AUDIO, 10);
    // Between the two calls only the data form of the pregap entries differs: 24 against 20 and 01
    // against 00. Track 2 has 225 blocks of pregap, from 310 to 535.
    EXPECT_EQ(Plain(false), Hex("61 00 00 24 00 00 00 00  61 01 00 24 00 00 00 00  61 01 01 20 00 00 02 00"
                                "21 02 00 01 00 00 04 0A  21 02 01 00 00 00 07 0A  61 AA 01 24 00 00 07 14"));
    EXPECT_EQ(Plain(true), Hex("61 00 00 24 00 00 00 00  61 01 00 20 00 00 00 00  61 01 01 20 00 00 02 00"
                               "21 02 00 00 00 00 04 0A  21 02 01 00 00 00 07 0A  61 AA 01 24 00 00 07 14"));
}

} // namespace
} // namespace tessaly::test
