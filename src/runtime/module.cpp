#include "runtime/module.h"

#include "runtime/component_loader.h"
#include "runtime/component_versions.h"
#include "runtime/file_log.h"
#include "runtime/files.h"
#include "runtime/log.h"

namespace tessaly {
namespace {

ModulePaths paths;

void NoteConfigurationTable(const std::string& path) {
    if (FileExists(path))
        ShareLog.LogText("device configuration path = %s exists, device configuration table is effective.\n",
                         path.c_str());
    else
        ShareLog.LogText(
            "device configuration path = %s does not exist, device configuration table is not effective.\n",
            path.c_str());
}

} // namespace

bool OpenDiscManagerLog() {
    if (!FileExists(paths.discManagerLog))
        return false;
    const auto log = MakeRef<CXFileBaseLogUtil>();
    if (FAILED(log->OpenExisting(paths.discManagerLog)))
        return false;
    SetDiscManagerLog(log);
    return true;
}

const ModulePaths& Module() {
    return paths;
}

void AttachModule(HMODULE handle) {
    paths.handle = handle;
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(handle, path, MAX_PATH);
    // A cut path names some other folder, so nothing is looked for there.
    if (length == 0 || !PathFits(length)) {
        paths.discManagerLog = paths.capabilityLog = paths.modelIndex = "";
        return;
    }
    paths.module = path;
    paths.folder = FolderOf(paths.module);
    BindComponentLoaders(paths.folder);

    paths.configurationTable = paths.folder + "OCDCfg.dat";
    paths.discManagerLog = paths.folder + "DMGRLOG.TXT";
    paths.capabilityLog = paths.folder + "DCAPLOG.TXT";
    paths.modelIndex = paths.folder + "DDevIDX.TXT";
    NoteConfigurationTable(paths.configurationTable);
    if (OpenDiscManagerLog())
        DumpRelatedDllInformation(DiscManagerLog().Get());
}

} // namespace tessaly
