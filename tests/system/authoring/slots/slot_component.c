/* The video authoring component as a vendor might write it in C: its objects are tables of function
 * pointers, and it reaches Tessaly's photo set and progress table only by their slots. It keeps no
 * counts: every object is static, and the library never unloads. What it is called with, and what
 * Tessaly's objects answer it, is noted for the test (`NotedCalls`). */

#include "slots.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* Starts as an empty string and is never cleared, so the notes of all jobs in the process follow
   one another. */
static char noted[8192];

__attribute__((format(printf, 1, 2))) static void Note(const char* format, ...) {
    /* The text stays terminated, so at least one byte is left for vsnprintf. Notes that no longer
       fit are cut: with 8190 bytes used, one more character goes in. */
    size_t used = strlen(noted);
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(noted + used, sizeof noted - used, format, arguments);
    va_end(arguments);
}

/* Hands out the buffer itself, not a copy: the caller must not free it, and later notes appear in
   it. */
__declspec(dllexport) const char* NotedCalls(void) {
    return noted;
}

/* An object is its table; a title has three, one after the other. */
typedef struct {
    void** table;
} Object;

/* Each object is one pointer wide, so the tables of title[1] and title[2] lie one and two pointers
   after that of title[0]. A call through them gets that element as its self, not the title. */
static Object project, title[3], disc, videoBuilder, cdBuilder, factories[3];
/* Runs parallel to objects below; a change to one list needs the same change in the other. The
   factories are in neither, so NameOf falls back to "factory" for them. */
static const char* const names[] = {"project", "title", "language", "menus", "disc", "builder", "builder"};
static Object* const objects[] = {&project, &title[0],     &title[1], &title[2],
                                  &disc,    &videoBuilder, &cdBuilder};
static char result; /* what GetResult hands to a builder; only its address matters */
/* Holds the reference taken in SetPhotoSet until a build gives it back. Both builds use it
   unchecked, so SetPhotoSet must come before each of them. */
static void* photos;

static const char* NameOf(void* self) {
    for (size_t index = 0; index < sizeof objects / sizeof *objects; ++index) {
        if (self == objects[index])
            return names[index];
    }
    return "factory";
}

/* Every slot that Tessaly must not call notes that it was called. */
#define SLOT(n)                                                                                              \
    static HRESULT Slot##n(void* self) {                                                                     \
        Note("%s slot %d;", NameOf(self), n);                                                                \
        return E_NOTIMPL;                                                                                    \
    }
/* clang-format off */
SLOT(0) SLOT(1) SLOT(2) SLOT(3) SLOT(4) SLOT(5) SLOT(6) SLOT(7) SLOT(8) SLOT(9) SLOT(10) SLOT(11) SLOT(12)
SLOT(13) SLOT(14) SLOT(15) SLOT(16) SLOT(17) SLOT(18) SLOT(19) SLOT(20) SLOT(21) SLOT(22) SLOT(23) SLOT(24)
SLOT(25) SLOT(26) SLOT(27) SLOT(28) SLOT(29) SLOT(30) SLOT(31) SLOT(32) SLOT(33) SLOT(34) SLOT(35) SLOT(36)
SLOT(37)
static void* const unexpected[] = {
    Slot0,  Slot1,  Slot2,  Slot3,  Slot4,  Slot5,  Slot6,  Slot7,  Slot8,  Slot9,  Slot10, Slot11, Slot12,
    Slot13, Slot14, Slot15, Slot16, Slot17, Slot18, Slot19, Slot20, Slot21, Slot22, Slot23, Slot24, Slot25,
    Slot26, Slot27, Slot28, Slot29, Slot30, Slot31, Slot32, Slot33, Slot34, Slot35, Slot36, Slot37};
/* clang-format on */

typedef void* Slot;
/* Each kind of object has its own writable table, because Build puts different operations into it.
   None may be longer than the 38 entries of unexpected, from which Table copies. */
static Slot projectTable[38], titleTable[25], languageTable[1], menusTable[1], discTable[23],
    videoBuilderTable[5], cdBuilderTable[4], factoryTable[5];

/* IUnknown, for the objects that follow COM. A title offers nothing further. */
static HRESULT QueryInterface(Object* self, const GUID* iid, void** object) {
    /* One function serves all the counted objects and tells them apart by address. The disc
       answers to IUnknown alone, and title[0] is turned away below even for that. A refusal also
       sets the caller's pointer to NULL. */
    const int known = IsEqualGUID(iid, &kIidUnknown) ||
                      (self == &project && IsEqualGUID(iid, &kIidDiscLayerProject)) ||
                      (self == &videoBuilder && IsEqualGUID(iid, &kIidDvdVideoBuilder)) ||
                      (self == &cdBuilder && IsEqualGUID(iid, &kIidVcdImageBuilder)) ||
                      (self >= factories && self < factories + 3 && IsEqualGUID(iid, &kIidClassFactory));
    *object = known && self != &title[0] ? self : NULL;
    return *object ? S_OK : E_NOINTERFACE;
}

/* The constant answer keeps callers from taking an object for destroyed; Release gives the same 1,
   and nothing is ever freed. */
static ULONG AddRef(void* self) {
    (void)self;
    return 1;
}

static ULONG Release(void* self) {
    (void)self;
    return 1;
}

/* The address given here is what the builders compare with, to note "result" or "other". */
static HRESULT GetResult(void* self, void** out) {
    (void)self;
    Note("GetResult;");
    *out = &result;
    return S_OK;
}

static HRESULT GetDisc(void* self, Object** out, uintptr_t reserved) {
    (void)self;
    Note("GetDisc(%u);", (unsigned)reserved);
    *out = &disc;
    return S_OK;
}

/* Every call gives the same title. The caller reaches the language and menu tables from this
   pointer, not by QueryInterface. */
static HRESULT AddTitle(void* self, Object** out, uintptr_t reserved) {
    (void)self;
    Note("AddTitle(%u);", (unsigned)reserved);
    *out = &title[0];
    return S_OK;
}

static HRESULT SetName(void* self, const char* name, uintptr_t first, uintptr_t second) {
    (void)self;
    Note("SetName(%s, %u, %u);", name, (unsigned)first, (unsigned)second);
    return S_OK;
}

static HRESULT SetVideoStandard(void* self, uint8_t standard) {
    (void)self;
    Note("SetVideoStandard(%u);", standard);
    return S_OK;
}

/* Takes a reference of its own, so the set outlives the caller's release. The build that follows
   must give it back exactly once, through LetPhotosGo. */
static HRESULT SetPhotoSet(void* self, void* set, uintptr_t first, uintptr_t second, uintptr_t third) {
    (void)self;
    Note("SetPhotoSet(%u, %u, %u);", (unsigned)first, (unsigned)second, (unsigned)third);
    photos = set;
    ((ULONG(*)(void*))Slots(photos)[kAddRef])(photos);
    return S_OK;
}

static HRESULT SetLanguage(void* self, uint16_t code) {
    (void)self;
    Note("SetLanguage(%x);", code);
    return S_OK;
}

/* Succeeds and still gives no menu, so the caller meets S_OK together with a null pointer. */
static HRESULT GiveMenu(void* self, void** menu, uintptr_t first, uintptr_t second) {
    (void)self;
    Note("GetMenu(%u, %u);", (unsigned)first, (unsigned)second);
    *menu = NULL;
    return S_OK;
}

static HRESULT SetDiscRecord(void* self, const uint8_t* record, uintptr_t first, uintptr_t second,
                             uint16_t value, uintptr_t third) {
    (void)self;
    /* Counts the zero bytes at the front and stops at 272, so nothing beyond the record is read.
       An empty record is noted as 272 zeros, one whose sixth byte is set as 5. */
    size_t zeros = 0;
    while (zeros < 272 && record[zeros] == 0)
        ++zeros;
    Note("SetDiscRecord(%u zeros, %u, %u, %u, %u);", (unsigned)zeros, (unsigned)first, (unsigned)second,
         value, (unsigned)third);
    return S_OK;
}

/* The slots are untyped pointers, so the compiler cannot check these signatures; each must match
   the method that Tessaly keeps in that place. */
typedef HRESULT (*GetCount)(void*, uint32_t*);
typedef HRESULT (*GetPhotoFlags)(void*, uint32_t, uint8_t*, uint8_t*, uint8_t*);
typedef HRESULT (*GetPhotoInfo)(void*, uint32_t, uint32_t*, uint32_t*, uint32_t*);
typedef HRESULT (*GetImageSize)(void*, uint32_t, int32_t*, int32_t*, int32_t*, int32_t*);
typedef HRESULT (*GetScaledImage)(void*, uint32_t, int32_t, int32_t, uint8_t*);
typedef HRESULT (*GetUserData)(void*, uint32_t, uintptr_t*);

/* Call this after the last use of the set, and once for each SetPhotoSet: the pointer is not
   cleared, so a second call would release a reference that is not held. */
static void LetPhotosGo(void) {
    ((ULONG(*)(void*))Slots(photos)[kRelease])(photos);
}

/* Asks the photo set by its slots for all it has about its one picture, then lets it go. */
static void ReadPhotos(void) {
    uint32_t count = 0, values[3] = {0};
    uint8_t flags[3] = {0}, pixels[16], row[6];
    int32_t sizes[4] = {0};
    /* Starts at 1 so that a 0 in the notes proves the slot wrote it. */
    uintptr_t data = 1;
    void** const table = Slots(photos);
    ((GetCount)table[kFirstMethod])(photos, &count);
    ((GetPhotoFlags)table[kFirstMethod + 1])(photos, 0, &flags[0], &flags[1], &flags[2]);
    ((GetPhotoInfo)table[kFirstMethod + 2])(photos, 0, &values[0], &values[1], &values[2]);
    ((GetImageSize)table[kFirstMethod + 3])(photos, 0, &sizes[0], &sizes[1], &sizes[2], &sizes[3]);
    /* Two pixels in one row need 6 bytes. The filler shows in pixels[6] whether the call wrote
       beyond them: ee means that it did not. */
    memset(pixels, 0xEE, sizeof pixels);
    const HRESULT scaled = ((GetScaledImage)table[kFirstMethod + 4])(photos, 0, 2, 1, pixels);
    ((GetUserData)table[kFirstMethod + 5])(photos, 0, &data);
    memcpy(row, pixels, sizeof row);
    /* Has no semicolon at its end, because the next note completes the same entry. */
    Note("count %u, flags %x %x %x, values %x %x %x, size %d %d, counts %d %d, ", count, flags[0], flags[1],
         flags[2], values[0], values[1], values[2], sizes[0], sizes[1], sizes[2], sizes[3]);
    Note("row %02x%02x%02x%02x%02x%02x %02x (0x%lx), data %u;", row[0], row[1], row[2], row[3], row[4],
         row[5], pixels[6], (unsigned long)scaled, (unsigned)data);
    LetPhotosGo();
}

/* Reports through every way that the progress table offers, each by its slot. */
static void Report(void** callback) {
    /* This table has no IUnknown, so its operations start at slot 0. The objects from slots 3 and
       4 do have it, and theirs start at kFirstMethod. Each report carries a different number,
       which tells the ways apart on the other side. */
    void** const table = Slots(callback);
    uint32_t cancel = 0;
    ((HRESULT(*)(void*, uint32_t))table[0])(callback, 1001);
    ((HRESULT(*)(void*, uint32_t, uint32_t*))table[1])(callback, 11, &cancel);
    ((void (*)(void*))table[2])(callback);
    ((void (*)(void*))table[5])(callback);
    void* cd = ((void* (*)(void*))table[3])(callback);
    void* dvd = ((void* (*)(void*))table[4])(callback);
    ((HRESULT(*)(void*, uint32_t))Slots(cd)[kFirstMethod])(cd, 1002);
    ((HRESULT(*)(void*, uint32_t, uintptr_t))Slots(cd)[kFirstMethod + 1])(cd, 22, 0);
    ((HRESULT(*)(void*, uint32_t))Slots(dvd)[kFirstMethod])(dvd, 1003);
    ((HRESULT(*)(void*, uint32_t, uintptr_t))Slots(dvd)[kFirstMethod + 1])(dvd, 33, 0);
    void* other = NULL;
    /* Asking the CD part for the DVD interface must lead to the very object that slot 4 returned;
       a failure or another pointer is noted as "apart". */
    const HRESULT found =
        ((HRESULT(*)(void*, const GUID*, void**))Slots(cd)[kQueryInterface])(cd, &kIidKdvdProgress, &other);
    Note("parts %s;", SUCCEEDED(found) && other == dvd ? "alike" : "apart");
}

/* Neither reads the photos nor reports progress, so it releases the set itself. BuildCd leaves
   that to ReadPhotos, and a release there as well would be one too many. */
static HRESULT BuildVideo(void* self, void* given, void** callback, uintptr_t first, const char* folder,
                          uint32_t option, uintptr_t second, uintptr_t third) {
    (void)self;
    Note("BuildDvd(%s, %s, %u, %u, %u, %u);", given == &result ? "result" : "other", folder, option,
         (unsigned)first, (unsigned)second, (unsigned)third);
    (void)callback;
    LetPhotosGo();
    return S_OK;
}

static HRESULT BuildCd(void* self, void* given, void** callback, uintptr_t first, const char* text,
                       const char* image, uintptr_t second, uint32_t burnFlags, uint32_t value,
                       uintptr_t third) {
    (void)self;
    Note("BuildVcd(%s, %s, %s, %x, %u, %u, %u, %u);", given == &result ? "result" : "other", text, image,
         burnFlags, value, (unsigned)first, (unsigned)second, (unsigned)third);
    ReadPhotos();
    Report(callback);
    return S_OK;
}

/* The factory's position picks the product: factories[1] makes videoBuilder. The list must keep
   the order of the class ids in DllGetClassObject. */
static HRESULT CreateInstance(Object* self, void* outer, const GUID* iid, void** object) {
    Object* const made[] = {&project, &videoBuilder, &cdBuilder};
    return outer ? CLASS_E_NOAGGREGATION : QueryInterface(made[self - factories], iid, object);
}

static HRESULT LockServer(void* self, BOOL lock) {
    (void)self;
    (void)lock;
    return S_OK;
}

/* Fills the whole table with the noting slots first, so Build must put in the real operations
   afterwards or they would be overwritten. */
static void** Table(void** table, size_t size, int counted) {
    for (size_t slot = 0; slot < size; ++slot)
        table[slot] = unexpected[slot];
    /* The language and menu tables are not counted: their slot 0 is already an operation. */
    if (counted) {
        table[kQueryInterface] = QueryInterface;
        table[kAddRef] = AddRef;
        table[kRelease] = Release;
    }
    return table;
}

/* An operation's place, counted from 1 after the three of IUnknown, is slot kFirstMethod + place - 1. */
static void Build(void) {
    /* GetResult is operation 7 and so has offset 6, which is slot 9. Each object's table ends with
       its last operation here: AddTitle, at offset 34, is slot 37 of 38. A later operation needs a
       longer table. */
    project.table = Table(projectTable, 38, 1);
    projectTable[kFirstMethod + 6] = GetResult;
    projectTable[kFirstMethod + 10] = GetDisc;
    projectTable[kFirstMethod + 34] = AddTitle;
    title[0].table = Table(titleTable, 25, 1);
    titleTable[kFirstMethod + 5] = SetName;
    titleTable[kFirstMethod + 18] = SetVideoStandard;
    titleTable[kFirstMethod + 21] = SetPhotoSet;
    title[1].table = Table(languageTable, 1, 0);
    languageTable[0] = SetLanguage;
    title[2].table = Table(menusTable, 1, 0);
    menusTable[0] = GiveMenu;
    disc.table = Table(discTable, 23, 1);
    discTable[kFirstMethod + 19] = SetDiscRecord;
    videoBuilder.table = Table(videoBuilderTable, 5, 1);
    videoBuilderTable[kFirstMethod + 1] = BuildVideo;
    cdBuilder.table = Table(cdBuilderTable, 4, 1);
    cdBuilderTable[kFirstMethod] = BuildCd;
    /* The three factories share one table, as CreateInstance tells them apart by self. */
    Table(factoryTable, 5, 1);
    factoryTable[kFirstMethod] = CreateInstance;
    factoryTable[kFirstMethod + 1] = LockServer;
    for (size_t index = 0; index < 3; ++index)
        factories[index].table = factoryTable;
}

HRESULT __stdcall DllGetClassObject(const GUID* classId, const GUID* iid, void** object) {
    const GUID* const served[] = {&kClsidVideoAuthoring1, &kClsidVideoAuthoring2, &kClsidVideoAuthoring3};
    /* The project's table doubles as the mark that Build has run, so the tables are filled once,
       before any object is handed out. */
    if (!project.table)
        Build();
    for (size_t index = 0; index < 3; ++index) {
        if (IsEqualGUID(classId, served[index]))
            return QueryInterface(&factories[index], iid, object);
    }
    *object = NULL;
    return CLASS_E_CLASSNOTAVAILABLE;
}

/* S_FALSE tells COM to keep the library loaded; unloading it would take the static objects and the
   notes with it. */
HRESULT __stdcall DllCanUnloadNow(void) {
    return S_FALSE;
}
