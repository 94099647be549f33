// Stands in for the UDF reader. It reads no disc: it describes the volume that volscan.ini beside it does,
// and without that file finds none.
//
//     [Volume]
//     Flags=0x10000000
//     Label=BACKUP
//     Entry0=notes.txt

#include "sim/components/device_name.h"
#include "sim/components/stand_in.h"
#include "tessaly/components/udf.h"

#include <cstring>
#include <vector>

namespace tessaly::sim {
namespace {

// Reads one value of the [Volume] section, cut to UDF_LABEL_SIZE - 1 characters. Callers take an
// empty result for a missing key.
std::string Setting(const std::string& key) {
    char value[UDF_LABEL_SIZE] = {};
    // The file needs its full path, because Windows looks for a bare name in its own directory.
    GetPrivateProfileStringA("Volume", key.c_str(), "", value, sizeof value,
                             (LibraryFolder() + "volscan.ini").c_str());
    return value;
}

class Reader final : public StandIn<IUdfReader> {
public:
    HRESULT GetVolumeFlags(IUnknown* device, uint32_t* flags) override {
        REPORT_CALL("GetVolumeFlags(%s)", DeviceName(device).c_str());
        const std::string value = Setting("Flags");
        *flags = std::strtoul(value.c_str(), nullptr, 0);
        return value.empty() ? E_FAIL : S_OK;
    }
};

class Root final : public StandIn<IUdfEntryTree, IUdfEntryReader, IUdfEntryWriter> {
public:
    Root() {
        // The count of names so far makes the next key, so the first gap ends the list: with
        // Entry0, Entry1 and Entry3 there are two entries. The names are read once, and a later
        // edit shows only in a new Root.
        for (std::string name; !(name = Setting("Entry" + std::to_string(m_names.size()))).empty();)
            m_names.push_back(name);
    }

    HRESULT GetEntryCount(int32_t* count) override {
        REPORT_CALL("GetEntryCount()");
        *count = static_cast<int32_t>(m_names.size());
        return S_OK;
    }

    HRESULT GetEntry(int32_t index, UdfEntry* entry) override {
        REPORT_CALL("GetEntry(%d)", index);
        // The cast makes a negative index huge, so this one comparison turns down both ends.
        if (static_cast<size_t>(index) >= m_names.size())
            return E_INVALIDARG;
        const std::string& name = m_names[static_cast<size_t>(index)];
        // The length of -1 converts the terminator as well. A name that does not fit gives 0, and
        // so E_FAIL.
        return MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, entry->name, ARRAYSIZE(entry->name)) ? S_OK
                                                                                                     : E_FAIL;
    }

    HRESULT SetWorkFolder(const char* folder, void** workData) override {
        REPORT_CALL("SetWorkFolder(%s)", folder ? folder : "null");
        // Its address serves as a non-null token, the same for every Root, with nothing to free.
        static int token = 0;
        if (workData)
            *workData = &token;
        return S_OK;
    }

    // The source volume takes no entries; the refusal is not reported to the observer.
    HRESULT CopyEntry(IUdfEntryReader*, int32_t, uint32_t, uint32_t, uint32_t) override {
        return E_ACCESSDENIED;
    }

private:
    std::vector<std::string> m_names;
};

class Volume final : public StandIn<IUdfVolume, IUdfVolumeInfo, IUdfVolumeTree> {
public:
    HRESULT Attach(IUnknown* device) override {
        REPORT_CALL("Source.Attach(%s)", DeviceName(device).c_str());
        // Held until Detach; GetVolumeLabel succeeds only in between.
        m_device = device;
        return S_OK;
    }

    HRESULT Detach() override {
        // Released before the report, so the volume is detached even if the observer fails the
        // call.
        m_device.Reset();
        return Called("Source.Detach()");
    }

    HRESULT GetVolumeLabel(char* label) override {
        REPORT_CALL("GetVolumeLabel()");
        // The caller's buffer must hold UDF_LABEL_SIZE characters, the most that Setting yields
        // with its terminator. The label is copied even when no device is attached and the call
        // fails.
        std::strcpy(label, Setting("Label").c_str());
        return m_device ? S_OK : E_UNEXPECTED;
    }

    HRESULT GetRoot(IUdfEntryTree** root) override {
        REPORT_CALL("Source.GetRoot()");
        // Works without an attached device, and reads the entries from the file again on each
        // call.
        return CreateStandIn<Root>(IID_IUdfEntryTree, reinterpret_cast<void**>(root));
    }

private:
    ComPtr<IUnknown> m_device;
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {{CLSID_UdfReader1, CreateStandIn<Reader>},
                                           {CLSID_UdfReader2, CreateStandIn<Volume>}};
    return classes;
}

} // namespace tessaly::sim
