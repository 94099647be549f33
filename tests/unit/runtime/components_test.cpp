/*
 * Tests how COM components are found, loaded and released, and also the version listing, the
 * identifiers and the registry settings. A loader is bound to a folder or given a path, and falls
 * back to the server registered for its class id when the file is absent. RegisteredClass supplies
 * such a registration for the length of a scope, and both the loader and the version listing look
 * it up. The tests work on the real registry, so each entry goes under a freshly made identifier
 * and is deleted afterwards.
 */
#include "runtime/com/registration.h"
#include "runtime/component_loader.h"
#include "runtime/component_versions.h"
#include "runtime/identity.h"
#include "runtime/registry.h"
#include "support/callbacks.h"
#include "support/library.h"

namespace tessaly::test {
namespace {

/// Registers a server path under a class id of its own, so that parallel tests cannot see it.
class RegisteredClass {
public:
    explicit RegisteredClass(const std::string& path) {
        // The size of a REG_SZ value counts the terminating zero, hence the added one.
        RegSetKeyValueA(HKEY_CLASSES_ROOT, (m_key + "\\InprocServer32").c_str(), nullptr, REG_SZ,
                        path.c_str(), static_cast<DWORD>(path.size() + 1));
    }
    ~RegisteredClass() { RegDeleteTreeA(HKEY_CLASSES_ROOT, m_key.c_str()); }

    // Must be declared before m_key: members are initialized in the order of declaration, and
    // m_key is built from this id.
    const GUID id = *CXID().GetID();

private:
    const std::string m_key = "CLSID\\" + GuidText(id);
};

TEST(ComponentLoader, LoadsFromItsFolderAndKeepsTheLibrary) {
    const Installation installation;
    CXComponentLoader loader(CLSID_IQVShareLog, "Tessaly.dll");
    ASSERT_EQ(loader.Bind(installation.Path() + '\\'), S_OK);
    ComPtr<IQVLogMechanism> object;
    ASSERT_EQ(loader.CreateInstance(IID_PPV_ARGS(object.GetAddressOf())), S_OK);
    char path[MAX_PATH] = {};
    object->GetModulePath(path, sizeof path);
    EXPECT_EQ(path, installation.ModulePath());
    EXPECT_EQ(loader.FileVersion(), "1.0.0.0");
    // With its library loaded, the loader refuses another folder. A loader whose load failed
    // accepts one, as the half_server.dll test shows.
    EXPECT_EQ(loader.Bind(BinFolder()), E_INVALID_STATE);
}

TEST(ComponentLoader, FallsBackToTheRegisteredServer) {
    const TempFolder empty;
    const struct {
        std::string registered;
        HRESULT load;
        HRESULT create;
    } cases[] = {
        {BinFolder() + "Tessaly.dll", S_OK, CLASS_E_CLASSNOTAVAILABLE},
        {empty.Path("gone.dll"), E_INVALID_STATE, E_NOINTERFACE},
        {"version.dll", E_INVALID_STATE, E_NOINTERFACE},
    };
    void* object = nullptr;
    for (const auto& row : cases) {
        const RegisteredClass registered(row.registered);
        CXComponentLoader loader(registered.id, "absent.dll");
        // The folder is empty, so the loader turns to the registered path. Tessaly.dll loads but
        // does not know the random class id, which shows only when an object is created. A missing
        // file and version.dll, a system library that is no COM server, already fail here.
        EXPECT_EQ(loader.Load(empty.Path("absent.dll")), row.load) << row.registered;
        EXPECT_EQ(loader.CreateInstance(IID_IUnknown, &object), row.create) << row.registered;
    }
    CXID unregistered;
    // Without a registration to fall back to, the result is E_FAIL, distinct from the
    // E_INVALID_STATE for a registered server that cannot be used.
    EXPECT_EQ(CXComponentLoader(*unregistered.GetID(), "absent.dll").Load(empty.Path("absent.dll")), E_FAIL);
}

TEST(ComponentLoader, FreesALibraryThatCannotSayWhenItMayBeUnloaded) {
    const std::string path = BinFolder() + "half_server.dll";
    CXComponentLoader loader(CLSID_IQVShareLog, "half_server.dll");
    ASSERT_EQ(loader.Bind(BinFolder()), S_OK);
    EXPECT_EQ(loader.Load(path), E_INVALID_STATE);
    // A null handle proves that the library has left the process; the error result alone would
    // not. The check is repeated after CreateInstance, which must not bring the library back.
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
    void* object = nullptr;
    EXPECT_EQ(loader.CreateInstance(IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
    EXPECT_EQ(loader.Bind(BinFolder()), S_OK) << "the record must stay unloaded";
}

TEST(ComponentVersions, ARegisteredComponentIsListedWithItsVersion) {
    const std::string path = BinFolder() + "Tessaly.dll";
    const RegisteredClass registered(path);
    const std::string id = GuidText(registered.id);
    TextLog log;
    EXPECT_EQ(DumpComponentVersion(id.c_str(), "Tessaly.dll", &log, 0), S_OK);
    // The name is right-aligned in 16 columns, here five spaces and eleven characters.
    EXPECT_EQ(log.text, "{     Tessaly.dll}\t[" + path + "]\t[1.0.0.0]\t[" + id + "]\n");
}

TEST(Identity, IsUniqueUnlessCopied) {
    CXID first;
    CXID second;
    EXPECT_FALSE(first.IsSameID(second));
    EXPECT_TRUE(CXID(first.GetID()).IsSameID(first));
    EXPECT_EQ(CXID(&CLSID_IQVShareLog).IDText(), "fe520461-1a47-4d2f-8f0a-d741b1739022");
}

TEST(RegistrySettings, KeepValuesUnderTheProductKey) {
    CXRegSettings settings;
    EXPECT_EQ(settings.GetFullKey(), "Software\\Orvane Systems\\Orvane DLT Writer\\1.0");
    // A random product name keeps the test away from real settings and from parallel runs.
    const std::string product = "Software\\" + CXID().IDText();
    ASSERT_TRUE(settings.SetProductKey(product.c_str()));

    std::string text = "untouched";
    uint32_t number = 0;
    EXPECT_FALSE(settings.WriteString("sub", "", "nameless"));
    // The key "sub" does not exist yet, since the nameless write was refused, and the output keeps
    // its text. Once the key exists, a missing value empties the output instead.
    EXPECT_FALSE(settings.ReadString("sub", "name", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(settings.WriteString("sub", "name", "more than four bytes"));
    EXPECT_TRUE(settings.WriteDword("", "count", 42));
    EXPECT_FALSE(settings.ReadString("sub", "other", text));
    EXPECT_EQ(text, "");
    // A string is not accepted as a number, and this one would not fit into the four bytes either.
    EXPECT_FALSE(settings.ReadDword("sub", "name", number));
    // Reads past the settings object to show where the value really lies: the version "1.0" comes
    // between the product key and the section.
    EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, product + "\\1.0\\sub", "name", text));
    EXPECT_TRUE(settings.ReadDword("", "count", number));
    EXPECT_EQ(text, "more than four bytes");
    EXPECT_EQ(number, 42u);
    RegDeleteTreeA(HKEY_CURRENT_USER, product.c_str());
}

} // namespace
} // namespace tessaly::test
