/* A host written in C, which knows Tessaly only from its documented identifiers, slots and byte
 * offsets. It authors through `XOVIBurnFactoryEx2` with a video authoring component written the same
 * way (slot_component.c), which reads Tessaly's photo set and reports through Tessaly's progress table
 * by their slots, and it hears that progress through its own callback. Exits with 0 when every call
 * reached the method of its slot. */

#include "slots.h"

#include <stdio.h>
#include <string.h>

/* Filled by appending and never cleared. The text is compared after the image job, so a stage or
   progress report during the refused burn before it would also show up as a difference. */
static char heard[512];
/* Decides the exit code. A failed comparison only adds to it, so the calls after it still run and
   report. */
static int failures;

/* The strings are compared whole, so one wrong argument in a long list of calls fails the entire
   check, and both texts are printed for comparison. */
static void Expect(const char* what, const char* seen, const char* expected) {
    if (strcmp(seen, expected) == 0)
        return;
    ++failures;
    fprintf(stderr, "%s:\n  seen     %s\n  expected %s\n", what, seen, expected);
}

/* Both codes become text so that Expect can compare and print them. The cast to unsigned long
   matches %08lx, and "0x" with eight digits and the terminator takes 11 of the 16 bytes. */
static void ExpectResult(const char* what, HRESULT seen, HRESULT expected) {
    char text[2][16];
    snprintf(text[0], sizeof text[0], "0x%08lx", (unsigned long)seen);
    snprintf(text[1], sizeof text[1], "0x%08lx", (unsigned long)expected);
    Expect(what, text[0], text[1]);
}

/* The host's IKdvdProgress: SetStage, then SetProgress. */
static HRESULT SinkQuery(void** self, const GUID* iid, void** object) {
    *object = IsEqualGUID(iid, &kIidUnknown) || IsEqualGUID(iid, &kIidKdvdProgress) ? self : NULL;
    /* Success hands out the same object without counting, since the sink is static and its count
       is a constant. */
    return *object ? S_OK : E_NOINTERFACE;
}

/* Stands in both the AddRef and the Release slot. The sink lives as long as the process, so no
   count can end it. */
static ULONG SinkCount(void* self) {
    (void)self;
    return 1;
}

static HRESULT SetStage(void* self, uint32_t code) {
    (void)self;
    /* Writes at the current end and passes only the room that is left, so a long run of reports is
       cut off instead of running past the buffer. */
    snprintf(heard + strlen(heard), sizeof heard - strlen(heard), "stage %u;", code);
    return S_OK;
}

/* Returns S_OK and leaves the cancel argument alone, so this host never asks for a job to stop. */
static HRESULT SetProgress(void* self, uint32_t percent, uintptr_t cancel) {
    (void)self;
    (void)cancel;
    snprintf(heard + strlen(heard), sizeof heard - strlen(heard), "progress %u;", percent);
    return S_OK;
}

/* The position in the table is the slot: the three IUnknown methods first, then the interface's
   own two. Reordering the entries would send a call to the wrong function. */
static void* sinkTable[] = {SinkQuery, SinkCount, SinkCount, SetStage, SetProgress};
/* An object is seen by its callers as a pointer to a table pointer, which is what this one-element
   array becomes when passed as an argument. */
static void** sink[] = {sinkTable};

/* A 2 x 2 picture whose rows are 8 bytes long. */
static int WriteBmp(const char* path) {
    /* 54 header bytes and 16 pixel bytes make the 70 of the size field. Two pixels of 24 bits take
       6 bytes, and each row is padded to 8. Bytes that are not listed are zero. */
    uint8_t file[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40,
                        0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24};
    /* No two colour bytes are alike, so the first row is recognisable in the component's report as
       112233445566. */
    const uint8_t pixels[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0,
                                0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0, 0};
    memcpy(file + 54, pixels, sizeof pixels);
    FILE* out = fopen(path, "wb");
    const int written = out && fwrite(file, sizeof file, 1, out) == 1;
    /* fclose comes before the test of written, so the file is closed even after a failed write. A
       failure to flush at the close also counts as not written. */
    return out && fclose(out) == 0 && written;
}

static void PutU32(uint8_t* block, size_t at, uint32_t value) {
    /* memcpy writes at any offset of a byte array without relying on its alignment. */
    memcpy(block + at, &value, sizeof value);
}

static void PutPointer(uint8_t* block, size_t at, const void* pointer) {
    memcpy(block + at, &pointer, sizeof pointer);
}

/* The stand-ins for the other components report each call to an observer of one slot. */
static char reported[512];

/* Replaces the previous text, so only the latest call can be checked, and EXPECT_CALL has to
   follow each call at once. A call that reports nothing leaves the older text, which then fails
   the comparison. */
static HRESULT OnCall(void* self, const char* call) {
    (void)self;
    snprintf(reported, sizeof reported, "%s", call);
    return S_OK;
}

/* The observer has this single slot and no IUnknown methods, so it can only be called through its
   first entry. */
static void* observerTable[] = {OnCall};
static void** observer[] = {observerTable};

/* A new object of a stand-in, which reports to `observer`. */
static void* Open(const char* exe, const char* library, const GUID* classId, const GUID* iid) {
    /* The full path picks the library beside the executable. It stays loaded after the return,
       because the code of the returned object lives in it. */
    char path[MAX_PATH];
    snprintf(path, MAX_PATH, "%s\\%s", exe, library);
    HMODULE module = LoadLibraryA(path);
    typedef HRESULT(__stdcall * GetClassObject)(const GUID*, const GUID*, void**);
    typedef void (*Observe)(void*);
    GetClassObject getClassObject =
        module ? (GetClassObject)(void*)GetProcAddress(module, "DllGetClassObject") : NULL;
    Observe observe = module ? (Observe)(void*)GetProcAddress(module, "ObserveCalls") : NULL;
    void* factory = NULL;
    void* object = NULL;
    /* Covers a library that does not load, a missing export and a class that is refused. After
       that the factory's first own slot creates the object, and the factory is released, as the
       object has its own reference. */
    if (!getClassObject || !observe || FAILED(getClassObject(classId, &kIidClassFactory, &factory)))
        return NULL;
    ((HRESULT(*)(void*, void*, const GUID*, void**))Slots(factory)[kFirstMethod])(factory, NULL, iid,
                                                                                  &object);
    ((ULONG(*)(void*))Slots(factory)[kRelease])(factory);
    observe(observer);
    return object;
}

static void Let(void* object) {
    ((ULONG(*)(void*))Slots(object)[kRelease])(object);
}

/* Places count from 1 after the IUnknown methods, so place 1 is slot kFirstMethod. The macro needs
   at least one argument after the object; calls without any are written out with a zero-based
   offset, so place 2 is kFirstMethod + 1. */
#define CALL(object, place, type, ...) ((type)Slots(object)[kFirstMethod + (place)-1])(object, __VA_ARGS__)
#define EXPECT_CALL(expected) Expect("a stand-in", reported, expected)

/* Each operation of the components that the jobs call, by its place. */
static void CallComponents(const char* exe, const char* folder) {
    /* The casts fix the width of each argument, since a bare slot carries no type of its own. */
    typedef HRESULT (*U32)(void*, uint32_t);
    typedef HRESULT (*U16)(void*, uint16_t);
    typedef HRESULT (*Pointer)(void*, const void*);
    typedef HRESULT (*None)(void*);
    void* renderer = Open(exe, "glyphcast.dll", &kClsidTextRenderer, &kIidTextRenderer);
    void* jpeg = Open(exe, "pixdecode.dll", &kClsidJpegDecoder, &kIidJpegDecoder);
    void* mastering = Open(exe, "vobsmith.dll", &kClsidDvdEngine, &kIidDvdMastering);
    void* burner = Open(exe, "imagepour.dll", &kClsidImageBurner, &kIidImageBurner);
    void* audio = Open(exe, "chorusmill.dll", &kClsidDvdAudioAuthor, &kIidDvdAudioAuthor);
    void* audio2 = Open(exe, "chorusmill.dll", &kClsidDvdAudioAuthor, &kIidDvdAudioAuthor);
    void* mastering2 = NULL;
    if (mastering)
        ((HRESULT(*)(void*, const GUID*, void**))Slots(mastering)[kQueryInterface])(
            mastering, &kIidDvdMastering2, &mastering2);
    /* One missing object ends the whole check with a single failure, so that no slot is read
       through a null pointer. */
    if (!renderer || !jpeg || !mastering || !mastering2 || !burner || !audio || !audio2) {
        Expect("the stand-ins", "missing", "loaded");
        return;
    }

    const char face[128] = "Face";
    /* Four different values in a deliberate order of b, a, c, d, so swapped or shifted entries
       show in the reported text. */
    const uint32_t colors[16] = {0xB, 0xA, 0xC, 0xD};
    int32_t width = 0, height = 0;
    CALL(renderer, 1, Pointer, face), EXPECT_CALL("SetSettings(Face)");
    CALL(renderer, 2, U32, 2), EXPECT_CALL("SetOption2(2)");
    CALL(renderer, 3, U16, 3), EXPECT_CALL("SetAlignment(3)");
    CALL(renderer, 4, U16, 20), EXPECT_CALL("SetOption4(20)");
    /* 0x105 does not fit in 8 bits: a method that took only a byte would report 0x5. */
    CALL(renderer, 5, U16, 0x105), EXPECT_CALL("SetOption5(0x105)");
    CALL(renderer, 6, HRESULT(*)(void*, uint32_t, uint32_t), 6, 8), EXPECT_CALL("SetOption6(6, 8)");
    CALL(renderer, 7, U32, 7), EXPECT_CALL("SetOption7(7)");
    CALL(renderer, 8, U32, 1), EXPECT_CALL("SetOption8(1)");
    CALL(renderer, 9, HRESULT(*)(void*, uint32_t, uint32_t), 2, 3), EXPECT_CALL("SetOption9(2, 3)");
    /* The cast passes real floats; without a typed prototype they would be promoted to double.
       Both values are exact in binary, so they print without rounding. */
    CALL(renderer, 10, HRESULT(*)(void*, float, float), 1.5F, 2.0F), EXPECT_CALL("SetOption10(1.5, 2)");
    CALL(renderer, 11, HRESULT(*)(void*, uint8_t), 11), EXPECT_CALL("SetOption11(11)");
    CALL(renderer, 12, Pointer, colors), EXPECT_CALL("SetColors(b, a, c, d)");
    CALL(renderer, 13, HRESULT(*)(void*, const char*, int32_t*, int32_t*, void*), "Text", &width, &height,
         NULL);
    EXPECT_CALL("Measure(Text)");

    uint8_t info[64];
    /* Place 2, Close, is called after places 1, 3 and 4, so the order here is not the order of the
       slots. */
    CALL(jpeg, 1, Pointer, "none.jpg"), EXPECT_CALL("Open(none.jpg)");
    CALL(jpeg, 3, Pointer, info), EXPECT_CALL("GetInfo()");
    CALL(jpeg, 4, Pointer, info), EXPECT_CALL("Decode()");
    ((None)Slots(jpeg)[kFirstMethod + 1])(jpeg), EXPECT_CALL("Close()");

    /* The expected text holds a whole path and the call around it, hence twice the size of a path. */
    char image[MAX_PATH], expected[2 * MAX_PATH];
    CALL(mastering, 1, HRESULT(*)(void*, const char*, uint32_t), folder, 1);
    snprintf(expected, sizeof expected, "SetSourceFolder(%s, 1)", folder);
    EXPECT_CALL(expected);
    ((None)Slots(mastering2)[kFirstMethod])(mastering2), EXPECT_CALL("Initialize()");
    snprintf(image, MAX_PATH, "%s\\stand-in.iso", folder);
    CALL(mastering2, 5, HRESULT(*)(void*, uint32_t, uint32_t, const char*, const char*, void*), 0x8000000, 0,
         image, "T", NULL);
    snprintf(expected, sizeof expected, "BuildImage(0x8000000, 0, %s, T)", image);
    EXPECT_CALL(expected);

    CALL(burner, 2, U32, 2048), EXPECT_CALL("SetBlockSize(2048)");
    CALL(burner, 3, HRESULT(*)(void*, uint32_t, const char*), 0, image);
    snprintf(expected, sizeof expected, "OpenImage(0, %s)", image);
    EXPECT_CALL(expected);

    /* DvdAudioItemRecord, by its offsets. */
    uint8_t record[2688] = {0};
    uint32_t first = 0, second = 0;
    uintptr_t group = 0, item = 0;
    /* Distinct values at offsets 8, 16 and 328 must come back as AddItem(3, 8, 9). Everything else
       is zero, so a field read from a wrong place shows. */
    record[8] = 3;
    record[16] = 8;
    record[328] = 9;
    CALL(audio, 1, HRESULT(*)(void*, uintptr_t*), &group), EXPECT_CALL("BeginGroup()");
    CALL(audio, 2, HRESULT(*)(void*, void*, uint32_t*, uint32_t*, uintptr_t*), record, &first, &second,
         &item);
    EXPECT_CALL("AddItem(3, 8, 9)");
    ((None)Slots(audio)[kFirstMethod + 2])(audio), EXPECT_CALL("EndGroup()");
    CALL(audio2, 8, HRESULT(*)(void*, const char*, const char*, void*, uintptr_t, uintptr_t), "F", "S", sink,
         0, 0);
    EXPECT_CALL("Build(F, S)");

    /* mastering and mastering2 came from separate requests, and each holds a reference that has to
       be given up. */
    void* const objects[] = {renderer, jpeg, mastering, mastering2, burner, audio, audio2};
    for (size_t index = 0; index < sizeof objects / sizeof *objects; ++index)
        Let(objects[index]);
}

/* A fresh folder that no other run names. */
static void MakeRunFolder(char* folder) {
    /* GetTempPathA ends its result with a backslash, so the format below adds none before the
       name. */
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    /* A name that already exists, such as one left by an earlier process with the same id, moves
       on to the next number. Any other error ends the loop as well, since a new number would not
       cure it. */
    for (unsigned number = 0;; ++number) {
        snprintf(folder, MAX_PATH, "%stessaly-slots-%lu-%u", temp, GetCurrentProcessId(), number);
        if (CreateDirectoryA(folder, NULL) || GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

/* Removes the folder with everything in it; nonzero when it is gone. */
static int RemoveTree(const char* folder) {
    char path[MAX_PATH];
    WIN32_FIND_DATAA found;
    snprintf(path, MAX_PATH, "%s\\*", folder);
    HANDLE search = FindFirstFileA(path, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            /* Following these two entries would lead back into this folder or up into its parent.
               In a do-while, continue still evaluates the condition, so the search moves on. */
            if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0)
                continue;
            snprintf(path, MAX_PATH, "%s\\%s", folder, found.cFileName);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path);
        } while (FindNextFileA(search, &found));
        /* An open search handle would keep the folder from being removed. */
        FindClose(search);
    }
    /* Results of the inner calls need no check: whatever they leave behind makes this folder
       non-empty, and its removal fails. */
    return RemoveDirectoryA(folder);
}

/* Every call, with the module and its stand-in copied into `folder`. */
static void Run(const char* exe, const char* folder, HMODULE* tessaly) {
    char path[MAX_PATH], work[MAX_PATH], out[MAX_PATH], image[MAX_PATH];
    snprintf(work, MAX_PATH, "%s\\work", folder);
    snprintf(out, MAX_PATH, "%s\\out", folder);
    snprintf(image, MAX_PATH, "%s\\image.ixa", folder);
    CreateDirectoryA(work, NULL);
    CreateDirectoryA(out, NULL);

    /* Tessaly finds its components beside itself. */
    char from[MAX_PATH];
    snprintf(from, MAX_PATH, "%s\\Tessaly.dll", exe);
    snprintf(path, MAX_PATH, "%s\\Tessaly.dll", folder);
    CopyFileA(from, path, FALSE);
    *tessaly = LoadLibraryA(path);
    snprintf(from, MAX_PATH, "%s\\slot_component.dll", exe);
    /* The component takes the name drivelane.dll in the copy, and the checks below look it up
       under that name. */
    snprintf(path, MAX_PATH, "%s\\drivelane.dll", folder);
    CopyFileA(from, path, FALSE);
    typedef HRESULT(__stdcall * GetClassObject)(const GUID*, const GUID*, void**);
    GetClassObject getClassObject =
        *tessaly ? (GetClassObject)(void*)GetProcAddress(*tessaly, "DllGetClassObject") : NULL;
    void* factory = NULL;
    void* authoring = NULL;
    /* The handle has already been passed out through tessaly at this point, so main can unload the
       module after an early return too. */
    if (!getClassObject || FAILED(getClassObject(&kClsidOVXBurnCom, &kIidClassFactory, &factory)) ||
        FAILED(((HRESULT(*)(void*, void*, const GUID*, void**))Slots(factory)[kFirstMethod])(
            factory, NULL, &kIidBurnFactoryEx2, &authoring))) {
        Expect("OVXBurnCom beside the copied module", "missing", "found");
        return;
    }

    /* AuthoringParams, AuthoringTitle and AuthoringItem, by their offsets. */
    uint8_t params[280] = {0}, title[320] = {0}, item[556] = {0};
    snprintf(path, MAX_PATH, "%s\\dot.bmp", folder);
    if (!WriteBmp(path)) {
        Expect("the picture", "not written", "written");
        return;
    }
    PutU32(params, 0, 1);
    PutPointer(params, 8, title);
    /* These values are told apart in the expected text: 0xB and 0xA with the item's 0x1234 appear
       as "values b a 1234", and the title's bytes 5 and 6 as "counts 5 6". */
    PutU32(params, 248, 0xA);
    PutU32(params, 252, 0xB);
    PutU32(params, 256, 3);
    params[272] = 2;
    PutU32(title, 0, 1);
    PutPointer(title, 8, item);
    strcpy((char*)title + 24, "Title");
    title[284] = 5;
    title[285] = 6;
    strcpy((char*)item, "Item");
    /* A path of at most 259 characters with its terminator takes bytes 257 to 516 and stays clear
       of the number at 520. */
    strcpy((char*)item + 257, path);
    PutU32(item, 520, 0x1234);

    /* One type serves two slots: the third argument is the agent for the burn and the image path
       for the image job. */
    typedef HRESULT (*Job)(void*, void*, const void*, const char*, const char*, uint32_t, uint32_t, void*);
    typedef HRESULT (*FolderJob)(void*, void*, const char*, const char*, uint32_t, uint32_t, void*);
    void** const slots = Slots(authoring);
    HMODULE component = GetModuleHandleA("drivelane.dll");
    typedef const char* (*Noted)(void);
    char expected[2048];

    /* The burn refuses kind 5 before it touches the agent; an image job would call it invalid. */
    static void* agent[] = {NULL};
    /* The agent's table pointer is null, so a call through it would crash the test and not pass
       unnoticed. */
    PutU32(params, 256, 5);
    ExpectResult("BurnAuthoredDisc",
                 ((Job)slots[kFirstMethod])(authoring, params, agent, "Text", work, 0, 0, sink), E_NOTIMPL);

    PutU32(params, 256, 3);
    ExpectResult("CreateAuthoredImage",
                 ((Job)slots[kFirstMethod + 1])(authoring, params, image, "Text", work, 0x10, 7, sink), S_OK);
    /* Looked up again because the handle taken before the jobs is null if the component was not
       loaded by then. */
    component = GetModuleHandleA("drivelane.dll");
    /* The job's 0x10 and 7 come back in BuildVcd, where 0x10 is printed in hexadecimal as 10. */
    snprintf(expected, sizeof expected,
             "AddTitle(0);SetPhotoSet(0, 0, 0);GetMenu(0, 0);SetName(Title, 0, 0);SetLanguage(656e);"
             "SetVideoStandard(2);GetDisc(0);SetDiscRecord(272 zeros, 0, 0, 1, 0);GetResult;"
             "BuildVcd(result, Text, %s, 10, 7, 0, 0, 0);count 1, flags 34 1 1, values b a 1234, size 2 2, "
             "counts 5 6, row 112233445566 ee (0x0), data 0;parts alike;",
             image);
    Expect("the component",
           component ? ((Noted)(void*)GetProcAddress(component, "NotedCalls"))() : "not loaded", expected);
    Expect("the host's callback", heard,
           "stage 1001;progress 11;stage 1002;progress 22;stage 1003;progress 33;");

    PutU32(params, 256, 0);
    params[264] = 0;
    ExpectResult("AuthorDVDVideo",
                 ((FolderJob)slots[kFirstMethod + 2])(authoring, params, out, work, 0, 0, sink), S_OK);
    /* Appended to the text of the image job, because the component's notes run on from one job to
       the next. */
    snprintf(expected + strlen(expected), sizeof expected - strlen(expected),
             "AddTitle(0);SetPhotoSet(0, 0, 0);GetMenu(0, 0);SetName(Title, 0, 0);SetLanguage(656e);"
             "SetVideoStandard(2);GetResult;BuildDvd(result, %s, 1, 0, 0, 0);",
             out);
    Expect("the component",
           component ? ((Noted)(void*)GetProcAddress(component, "NotedCalls"))() : "not loaded", expected);

    Let(authoring);
    Let(factory);
    CallComponents(exe, folder);
}

int main(void) {
    char exe[MAX_PATH], folder[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    *strrchr(exe, '\\') = '\0';
    MakeRunFolder(folder);
    HMODULE tessaly = NULL;
    Run(exe, folder, &tessaly);
    /* Windows does not delete the file of a loaded module, so the copy must be unloaded before the
       folder is removed. */
    if (tessaly)
        FreeLibrary(tessaly);
    /* Counts as a failure like any other, so the exit code is worked out after it. */
    if (!RemoveTree(folder))
        Expect(folder, "left behind", "removed");
    return failures == 0 ? 0 : 1;
}
