/*
 * Checks the library as a COM server: what registration writes and removes, when the module may be
 * unloaded, and what it adds to its log. The first test registers the built library, creates
 * objects through COM and unregisters it again, so it changes the classes in the registry while it
 * runs. The other tests load the module directly through Library, some from a copy in an
 * Installation folder, and need no registration. Unloading is judged by CanUnloadNow or
 * FreeIfUnused, which are asked while chosen objects are still alive.
 */
#include "support/callbacks.h"
#include "support/library.h"
#include "support/memory_source.h"
#include "support/rig.h"
#include "tessaly/disc_manager.h"

#include <gmock/gmock.h>
#include <oleauto.h>

namespace tessaly::test {
namespace {

using testing::HasSubstr;

// Reads a string value, or the key's default value if no name is given. A missing key, a value of
// another type and one that does not fit in 512 bytes all give nullopt.
std::optional<std::string> ClassesValue(const std::string& key, const char* name = nullptr) {
    char value[512] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Takes the command line by value because CreateProcessA wants a buffer it may write to. A program
// that cannot be started counts as exit code 1, so callers that expect 0 fail, and the wait for
// its end has no time limit.
DWORD RunProgram(std::string commandLine) {
    STARTUPINFOA startup = {.cb = sizeof startup};
    PROCESS_INFORMATION process = {};
    DWORD exitCode = 1;
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return exitCode;
}

// Looks for the key itself, which also finds one without a default value, as ClassesValue cannot.
bool ClassesKeyExists(const std::string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

struct RegisteredClass {
    std::string name;
    std::string classId;
    bool programmable;
};

// What registration must write for each class. The flag says whether a "Programmable" key is
// expected; where it is false, the key must be absent.
const RegisteredClass kClasses[] = {
    {"OVXAudioCDManager", "{F5838CC6-EBBF-46D3-AE67-ED2F8D7218EC}", false},
    {"OVXBurnCom", "{9A2436EA-F658-4AC2-8ACB-73072EDD59D1}", false},
    {"OVXDirectCD", "{C2F1EEE2-9120-459C-8089-F54C9E15B886}", false},
    {"OVXDLTOutput", "{3DEE8BBF-3DD9-462E-84A1-D6B30C305029}", false},
    {"OVXDiscManager", "{4CF345DF-8B6E-4AF0-89FB-5689F7904C8F}", true},
    {"DiscImageUtil", "{7E89A87F-D90B-493D-9A61-A79C720E7E96}", true},
    {"IQVShareLog", "{FE520461-1A47-4D2F-8F0A-D741B1739022}", true},
};

// Goes through the registry, so the library must be registered and COM initialised on this thread.
// Library::Create in the other tests needs neither.
template <class Interface>
ComPtr<Interface> CreateThroughCom(const CLSID& classId) {
    ComPtr<Interface> object;
    Require(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.GetAddressOf())));
    return object;
}

/// As a host that frees idle libraries from a timer does: after every step, and while the burn reports.
void BurnWhileFreeingUnusedLibraries() {
    // A delay of 0 lets COM unload a library at once if it reports that it is unused. If the
    // module reported that too early, the next call into it would run in unmapped code.
    const auto freeUnused = [] { CoFreeUnusedLibrariesEx(0, 0); };
    struct FreeingSink : ProgressRecord {
        HRESULT SetProgress(uint32_t percent, uint32_t* cancel) override {
            CoFreeUnusedLibrariesEx(0, 0);
            return ProgressRecord::SetProgress(percent, cancel);
        }
    } progress;
    for (const CLSID& classId :
         {CLSID_OVXAudioCDManager, CLSID_OVXBurnCom, CLSID_OVXDirectCD, CLSID_OVXDLTOutput,
          CLSID_OVXDiscManager, CLSID_DiscImageUtil, CLSID_IQVShareLog}) {
        // The object is released at the end of this statement, so the module may be unloaded and
        // loaded again between two classes.
        CreateThroughCom<IUnknown>(classId);
        freeUnused();
    }
    const auto drive = std::make_shared<sim::Recorder>(sim::BlankDisc(sim::MediumKind::DvdPlusR));
    const ComPtr<IQVDeviceBase> device = host::CreateDeviceObject(drive, "R:");
    const Bytes content = Noise(64 * 2048);
    MemorySource source(content);
    // Declared outside the block, so the agent outlives the factory and the session and is then
    // the last thing that keeps the module in use.
    IQVDeviceBase* agent = nullptr;
    {
        const auto burner = CreateThroughCom<XOVIBurnFactory>(CLSID_OVXBurnCom);
        freeUnused();
        Require(As<XOVIDeviceMgr>(burner)->CreateDeviceAgent(device.Get(), &agent));
        freeUnused();
        IQVTrackMgr* session = nullptr;
        Require(As<XOVIBurnDataMgr>(burner)->CreateBurnData(&session));
        freeUnused();
        IQVTrack* track = nullptr;
        Require(session->CreateTrack(&track));
        Require(track->SetDataSource(&source));
        freeUnused();
        EXPECT_EQ(burner->Burn(session, agent, &progress, 0, 0), S_OK) << drive->Refusals();
        freeUnused();
    }
    freeUnused();
    EXPECT_TRUE(SameBytes(drive->Disc().TrackData(1), content));
    EXPECT_FALSE(progress.Percents().empty());
    agent->Release();
    freeUnused();
}

TEST(Module, RegistersServesThroughComAndUnregisters) {
    const std::string path = BinFolder() + "Tessaly.dll";
    // The quotes keep a path with spaces in one piece, and /s suppresses message boxes, which
    // would leave RunProgram waiting.
    ASSERT_EQ(RunProgram("regsvr32 /s \"" + path + '"'), 0u);
    for (const RegisteredClass& registered : kClasses) {
        SCOPED_TRACE(registered.name);
        const std::string description = registered.name + " Class";
        const std::string progId = "Tessaly." + registered.name;
        const std::string classKey = "CLSID\\" + registered.classId;
        // Both the versioned and the plain name lead to the class, and CurVer below ties the plain
        // one to version 1.
        for (const std::string& key : {progId + ".1", progId}) {
            EXPECT_EQ(ClassesValue(key), description) << key;
            EXPECT_EQ(ClassesValue(key + "\\CLSID"), registered.classId) << key;
        }
        EXPECT_EQ(ClassesValue(progId + "\\CurVer"), progId + ".1");
        EXPECT_EQ(ClassesValue(classKey), description);
        EXPECT_EQ(ClassesValue(classKey + "\\ProgID"), progId + ".1");
        EXPECT_EQ(ClassesValue(classKey + "\\VersionIndependentProgID"), progId);
        EXPECT_EQ(ClassesKeyExists(classKey + "\\Programmable"), registered.programmable);
        EXPECT_EQ(ClassesValue(classKey + "\\InprocServer32"), path);
        EXPECT_EQ(ClassesValue(classKey + "\\InprocServer32", "ThreadingModel"), "Both");
        EXPECT_EQ(ClassesValue(classKey + "\\TypeLib"), "{A10D8738-B424-49F5-AE07-682C60F77D12}");
    }

    Require(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    {
        // This block releases its COM pointers before CoUninitialize is called.
        CLSID classId = {};
        ComPtr<IQVLogMechanism> log;
        Require(CLSIDFromProgID(L"Tessaly.IQVShareLog.1", &classId));
        Require(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(log.GetAddressOf())));
        char reported[MAX_PATH] = {};
        EXPECT_EQ(log->GetModulePath(reported, sizeof reported), S_OK);
        EXPECT_EQ(reported, path);
        // A buffer of 5 takes four characters and the terminator. The path is cut short and the
        // call still succeeds.
        EXPECT_EQ(log->GetModulePath(reported, 5), S_OK);
        EXPECT_EQ(reported, path.substr(0, 4));

        ComPtr<ITypeLib> types;
        Require(LoadRegTypeLib(LIBID_TESSALYLib, 1, 0, LOCALE_NEUTRAL, types.GetAddressOf()));
        EXPECT_EQ(types->GetTypeInfoCount(), 16u);
    }
    BurnWhileFreeingUnusedLibraries();
    CoUninitialize();

    ASSERT_EQ(RunProgram("regsvr32 /s /u \"" + path + '"'), 0u);
    for (const RegisteredClass& registered : kClasses) {
        for (const std::string& key : {"CLSID\\" + registered.classId, "Tessaly." + registered.name,
                                       "Tessaly." + registered.name + ".1"})
            EXPECT_FALSE(ClassesKeyExists(key)) << key;
    }
    EXPECT_EQ(ClassesValue("TypeLib\\{A10D8738-B424-49F5-AE07-682C60F77D12}\\1.0"), std::nullopt);
    // Unregistering once more, with the entries already gone, succeeds as well.
    EXPECT_EQ(Library().Export<HRESULT (*)()>("DllUnregisterServer")(), S_OK);
}

TEST(Module, StaysLoadedWhileAnObjectLives) {
    const Library library;
    void* object = nullptr;
    // The library's type library id is not the id of a class.
    EXPECT_EQ(library.CreateInstance(LIBID_TESSALYLib, nullptr, __uuidof(IUnknown), &object),
              CLASS_E_CLASSNOTAVAILABLE);
    // The class exists but lacks the interface. The check below shows that the object made for the
    // attempt was not left counted.
    EXPECT_EQ(library.CreateInstance(CLSID_IQVShareLog, nullptr, IID_IKCDRProgress, &object), E_NOINTERFACE);
    EXPECT_EQ(library.CanUnloadNow(), S_OK);

    auto log = library.Create<IQVLogMechanism>(CLSID_IQVShareLog);
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
    log.Reset();
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

TEST(Module, StaysLoadedWhileAHostKeepsAnAgentOrASource) {
    const Installation installation;
    // The log file has to exist beforehand, since the module does not create one by itself.
    installation.Write("DMGRLOG.TXT", "");
    Library library(installation.ModulePath());
    const Bytes content = Noise(16 * 2048);
    // Held beyond the manager that creates it, so the source has to work after its maker is
    // released.
    IQVDataSource* source = nullptr;
    {
        const Rig rig(library, sim::DataDisc(sim::MediumKind::DvdRom, content));
        {
            const auto manager = library.Create<IQVAudioCDManager>(CLSID_OVXDiscManager);
            Require(manager->OpenDisc(rig.agent, 0));
            Require(manager->CreateTrackSource(0, &source, nullptr));
        }
        // As an idle host does, between the last co-class and its next call.
        ASSERT_FALSE(library.FreeIfUnused());
        Bytes read(content.size());
        uint32_t count = 0;
        Require(source->Open());
        EXPECT_EQ(source->Read(read.data(), static_cast<uint32_t>(read.size()), &count), S_OK);
        EXPECT_TRUE(SameBytes(read, content));
        source->Release();
        // The source is gone, but the rig's agent still keeps the module loaded.
        ASSERT_FALSE(library.FreeIfUnused());
        // Neither the manager nor the source leaves the drive open.
        EXPECT_EQ(rig.agent->IsOpen(), 0);
    }
    // The disc-manager log that the module keeps for itself does not hold it.
    EXPECT_TRUE(library.FreeIfUnused());
}

TEST(Module, ALogSinkThatOnlyTheOldOneHoldsSurvivesTheChange) {
    const Library library;
    const auto mechanism = library.Create<IQVLogMechanism>(CLSID_IQVShareLog);
    ChainLink<SinkRecord> first;
    ChainLink<SinkRecord> second;
    first.next = static_cast<IHostLogSink*>(&second);
    // Gives up the test's own reference, so the second sink now lives only through the first.
    second.Release();
    Require(mechanism->AttachSink(&first, 0));
    first.Release();

    // Replacing the first sink releases the last reference to it, and with it the one it holds on
    // the second. The mechanism must therefore take its reference to the new sink before it drops
    // the old one.
    Require(mechanism->AttachSink(&second, 0));
    EXPECT_TRUE(first.ended);
    EXPECT_FALSE(second.ended);
    Require(mechanism->AttachSink(nullptr, 0));
    EXPECT_TRUE(second.ended);
}

TEST(Module, AnAggregatedObjectAnswersAndCountsAsItsOuterObject) {
    const Library library;
    ProgressRecord outer;
    IUnknown* const outerUnknown = static_cast<IKCDRProgress*>(&outer);
    ComPtr<IUnknown> inner;
    auto** slot = reinterpret_cast<void**>(inner.GetAddressOf());
    // COM lets an object be created inside an outer one only if IUnknown is asked for; the outer
    // object needs that pointer to control the inner one.
    EXPECT_EQ(library.CreateInstance(CLSID_IQVShareLog, outerUnknown, IID_IQVLogMechanism, slot),
              CLASS_E_NOAGGREGATION);
    Require(library.CreateInstance(CLSID_IQVShareLog, outerUnknown, __uuidof(IUnknown), slot));
    // The inner object does not count its outer one, as the two would otherwise keep each other
    // alive.
    EXPECT_EQ(outer.References(), 1u);
    {
        // Interfaces other than the inner IUnknown pass their counting to the outer object, and
        // asking them for IUnknown leads to the outer one as well.
        const auto log = As<IQVLogMechanism>(inner);
        EXPECT_EQ(outer.References(), 2u);
        EXPECT_EQ(As<IUnknown>(log).Get(), outerUnknown);
    }
    // This reference belongs to the inner object itself, so releasing it destroys that object and
    // leaves the outer count at 1.
    inner.Reset();
    EXPECT_EQ(outer.References(), 1u);
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

TEST(Module, CreatesNoFileBesideItself) {
    const Installation installation;
    Library(installation.ModulePath()).Create<IQVLogMechanism>(CLSID_IQVShareLog);
    const std::filesystem::directory_iterator entries(installation.Path());
    // The one entry is the module itself: without a log file in place, none is made.
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);
}

TEST(Module, AppendsToItsLogUpToEightMebibytes) {
    // 8388608 is 8 * 1024 * 1024. A log of exactly that size is continued, and one byte more makes
    // the module start it afresh.
    for (const size_t size : {8388608, 8388609}) {
        const Installation installation;
        const std::string logPath = installation.Write("DMGRLOG.TXT", std::string(size, 'x'));
        const Library library(installation.ModulePath());
        const auto object = library.Create<IQVLogMechanism>(CLSID_IQVShareLog);
        EXPECT_EQ(library.CanUnloadNow(), S_FALSE);

        const std::string log = LoadText(logPath);
        // Finds where the module's text begins behind the filling of x: at the old size if it was
        // appended, at 0 if the log was replaced.
        const size_t kept = log.find_first_not_of('x');
        EXPECT_EQ(kept, size == 8388608 ? size : 0);
        const std::string added = log.substr(kept);
        EXPECT_THAT(added, HasSubstr(")\r\n\r\n== Dump all related DLL information\r\n0001:    {"));
        EXPECT_THAT(
            added,
            HasSubstr(
                "0003:    {platterhost.dll}\t[{4281B857-D41F-4165-B9E6-BE3DD5B24109}] is not installed correctly.\r\n"));
        // Unregistered, the module is found where it was loaded from.
        EXPECT_THAT(added, HasSubstr("0001:    {     Tessaly.dll}\t["));
        // The object is still alive here, so the file can be deleted only if the module closes its
        // log between writes.
        EXPECT_TRUE(DeleteFileA(logPath.c_str())) << "the log is still open";
    }
}

} // namespace
} // namespace tessaly::test
