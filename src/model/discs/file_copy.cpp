// Copying a DVD of several sessions as a new data disc of its files.

#include "model/discs/component_copy.h"
#include "runtime/component_loader.h"
#include "runtime/files.h"
#include "tessaly/components/data_disc.h"

namespace tessaly {
namespace {

// Hands the files and folders in the root of the source drive to a data-disc builder, which burns
// them to the target as a new volume. CopyFileByFile runs the steps in order: it finds the root,
// empties the builder's project, adds the root items, takes over the label and only then starts
// the burn. A failure in any step before that leaves the target unwritten.
constexpr size_t kVolumeLabelSize = 256;

HRESULT EmptyProject(IDataDiscProject& project) {
    for (int32_t before = INT32_MAX;;) {
        int32_t count = 0;
        RETURN_IF_FAILED(project.GetItemCount(&count));
        if (count < 1)
            return S_OK;
        // The count has to fall with each removal, as in 3, 2, 1, 0; otherwise a RemoveItem that
        // succeeds without removing anything would keep the loop running for ever. INT32_MAX lets
        // the first count through.
        if (count >= std::exchange(before, count))
            return Fail(E_FAIL);
        RETURN_IF_FAILED(project.RemoveItem(0));
    }
}

/// A listing that fails, at its start or later, fails the copy: it would lack files.
HRESULT AddRootItems(IDataDiscProject& project, const std::string& root) {
    WIN32_FIND_DATAA entry = {};
    const UniqueFind search(ValidOrNull(FindFirstFileA((root + "*.*").c_str(), &entry)));
    if (!search)
        return Fail(FileFailure());
    do {
        const std::string name = entry.cFileName;
        const std::string path = root + name;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            RETURN_IF_FAILED(project.AddFile(path.c_str(), name.c_str(), 0, 0, 0));
        else if (name != "." && name != "..")
            RETURN_IF_FAILED(project.AddFolder(path.c_str(), name.c_str(), 0, TRUE, 0, 0, 0));
    } while (FindNextFileA(search.get(), &entry));
    // FindNextFileA returns FALSE at the end and on an error alike; only the last error tells a
    // complete listing from a broken one.
    return GetLastError() == ERROR_NO_MORE_FILES ? S_OK : Fail(FileFailure());
}

// A label that cannot be read becomes an empty one and does not fail the copy.
std::string VolumeLabel(const std::string& root) {
    char label[kVolumeLabelSize] = {};
    return GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)
               ? label
               : "";
}

} // namespace

HRESULT GetDriveRoot(const Drive& drive, std::string& root) {
    char name[DEVICE_NAME_SIZE] = {};
    RETURN_IF_FAILED(drive.client->GetDeviceName(name));
    // Anything but a letter and a colon would name a folder of the current drive.
    const char letter = static_cast<char>(name[1] | ('a' - 'A'));
    // The letter is folded to lower case for this test alone: 'E' (0x45) is tested as 'e' (0x65),
    // while the root keeps the case of the device name.
    if (letter < 'a' || letter > 'z' || name[2] != ':')
        return Fail(E_FILE_OPEN);
    root.assign(name + 1, 2);
    AppendBackslash(root);
    return S_OK;
}

HRESULT CopyFileByFile(const Drive& source, const Drive& target, const CopyJob& job) {
    if (target->IsOpen())
        return Fail(E_DEVICE_BUSY);
    std::string root;
    ComPtr<IQVDeviceBurnTarget> recorder;
    ComPtr<IDataDiscBuilder> builder;
    ComPtr<IDataDiscProject> project;
    RETURN_IF_FAILED(GetDriveRoot(source, root));
    RETURN_IF_FAILED(GetDeviceObject(target, recorder));
    RETURN_IF_FAILED(CreateComponent(CLSID_DataDiscBuilder, builder));
    RETURN_IF_FAILED(builder->SetRecorder(recorder.Get()));
    RETURN_IF_FAILED(builder->GetProject(project.GetAddressOf()));
    RETURN_IF_FAILED(project ? EmptyProject(*project.Get()) : E_POINTER);
    RETURN_IF_FAILED(AddRootItems(*project.Get(), root));
    RETURN_IF_FAILED(builder->SetVolumeLabel(VolumeLabel(root).c_str()));

    const uint32_t mode =
        (job.burnFlags & BURNPARAM_SAVETOFILEFIRST) ? DATADISC_THROUGH_FILE : DATADISC_ON_THE_FLY;
    uint32_t status = 0;
    return Record(builder->Burn(job.workingFolder, mode, kAnySpeed, 0, job.progress, &status));
}

} // namespace tessaly
