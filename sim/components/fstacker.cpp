// Stands in for the data-disc builder. It reports what it is asked to record, and records nothing.

#include "sim/components/device_name.h"
#include "sim/components/stand_in.h"
#include "tessaly/components/data_disc.h"

namespace tessaly::sim {
namespace {

// One object plays both the builder and its project, so the items added through one interface and
// the burn started through the other share their state.
class Builder final : public StandIn<IDataDiscBuilder, IDataDiscProject> {
public:
    HRESULT SetRecorder(IQVDeviceBurnTarget* recorder) override {
        REPORT_CALL("SetRecorder(%s)", DeviceName(recorder).c_str());
        // The ComPtr holds a reference, so the recorder stays alive until it is replaced or the
        // builder ends.
        m_recorder = recorder;
        return S_OK;
    }

    HRESULT GetProject(IDataDiscProject** project) override {
        REPORT_CALL("GetProject()");
        // Queries this same object for its other interface. By the COM rule that adds a reference,
        // which the caller has to release.
        return QueryInterface(IID_PPV_ARGS(project));
    }

    HRESULT SetVolumeLabel(const char* label) override { return Called("SetVolumeLabel(%s)", label); }

    // Jumps straight to 100 percent and a status of 0. Without an earlier SetRecorder() the result
    // is E_UNEXPECTED, though progress and status are set by then.
    HRESULT Burn(const char* workingFolder, uint32_t mode, uint32_t speed, uint32_t flags,
                 IKCDRProgress* progress, uint32_t* status) override {
        REPORT_CALL("Burn(%s, %#x, %#x, %u)", workingFolder ? workingFolder : "null", mode, speed, flags);
        if (progress)
            progress->SetProgress(100, nullptr);
        *status = 0;
        return m_recorder ? S_OK : E_UNEXPECTED;
    }

    HRESULT GetItemCount(int32_t* count) override {
        *count = m_items;
        return Called("GetItemCount()");
    }

    // No list of items is kept, so the index is just reported. A caller that finds 1 item, removes
    // it and adds two files ends with 2.
    HRESULT RemoveItem(int32_t index) override {
        REPORT_CALL("RemoveItem(%d)", index);
        --m_items;
        return S_OK;
    }

    HRESULT AddFile(const char* path, const char* name, uint32_t reserved1, uint32_t reserved2,
                    uint32_t reserved3) override {
        ++m_items;
        return Called("AddFile(%s, %s, %u, %u, %u)", path, name, reserved1, reserved2, reserved3);
    }

    HRESULT AddFolder(const char* path, const char* name, uint32_t reserved1, BOOL withContent,
                      uint32_t reserved2, uint32_t reserved3, uint32_t reserved4) override {
        // A folder counts as one item, whatever `withContent` says.
        ++m_items;
        return Called("AddFolder(%s, %s, %u, %d, %u, %u, %u)", path, name, reserved1, withContent, reserved2,
                      reserved3, reserved4);
    }

private:
    ComPtr<IQVDeviceBurnTarget> m_recorder;
    /// A project starts with an item left from an earlier job.
    int32_t m_items = 1;
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {{CLSID_DataDiscBuilder, CreateStandIn<Builder>}};
    return classes;
}

} // namespace tessaly::sim
