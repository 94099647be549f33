// Stands in for the UDF writer. It reports what it is asked to write, and writes nothing.

#include "sim/components/device_name.h"
#include "sim/components/stand_in.h"
#include "tessaly/components/udf.h"

namespace tessaly::sim {
namespace {

// Against kCapacity, four entries need 400 blocks and fit, while five need 500 and do not.
constexpr uint32_t kBlocksPerEntry = 100;
constexpr uint32_t kCapacity = 450;

class Planner final : public StandIn<IUdfWriter> {
public:
    // Too much content is no failure here: the caller has to compare the two numbers itself.
    HRESULT PlanCopy(IUnknown* device, uint32_t writerMode, uint32_t packetBytes, IUdfEntryWriter* content,
                     uint32_t* neededBlocks, uint32_t* capacity) override {
        REPORT_CALL("PlanCopy(%s, %u, %#x)", DeviceName(device).c_str(), writerMode, packetBytes);
        ComPtr<IUdfEntryTree> tree;
        int32_t count = 0;
        // The content must also offer IUdfEntryTree, as Root does. If it does not, count stays 0
        // and both outputs are still set before the failure is returned.
        HRESULT result = content->QueryInterface(IID_PPV_ARGS(tree.GetAddressOf()));
        if (SUCCEEDED(result))
            result = tree->GetEntryCount(&count);
        *neededBlocks = static_cast<uint32_t>(count) * kBlocksPerEntry;
        *capacity = kCapacity;
        return result;
    }
};

class Root final : public StandIn<IUdfEntryTree, IUdfEntryWriter> {
public:
    // Not reported, so the query that PlanCopy makes leaves no trace of its own with the observer.
    HRESULT GetEntryCount(int32_t* count) override {
        *count = static_cast<int32_t>(m_count);
        return S_OK;
    }

    HRESULT CopyEntry(IUdfEntryReader* source, int32_t index, uint32_t reserved1, uint32_t reserved2,
                      uint32_t reserved3) override {
        REPORT_CALL("CopyEntry(%d, %u, %u, %u)", index, reserved1, reserved2, reserved3);
        m_source = source;
        // The index is only reported: each call that the observer lets through adds an entry, even
        // for an index copied before.
        ++m_count;
        return source ? S_OK : E_POINTER;
    }

private:
    ComPtr<IUdfEntryReader> m_source;
    uint32_t m_count = 0;
};

// Keeps no state between calls, so the order of Attach, SetWriteFlags and Write is not enforced,
// only reported.
class Volume final : public StandIn<IUdfVolume, IUdfWriteSetup, IUdfTargetVolume> {
public:
    HRESULT Attach(IUnknown* device) override {
        // Returning the report's result directly hands the observer's success codes to the caller
        // too, where REPORT_CALL would pass on failures alone.
        return Called("Target.Attach(%s)", DeviceName(device).c_str());
    }
    HRESULT Detach() override { return Called("Target.Detach()"); }

    HRESULT SetWriteFlags(uint32_t flags, IKCDRProgress* /*progress*/) override {
        return Called("SetWriteFlags(%#x)", flags);
    }

    HRESULT GetRoot(IUdfEntryTree** root) override {
        REPORT_CALL("Target.GetRoot()");
        // Each call makes a new Root that starts at zero entries. Copying and planning must
        // therefore use the same root, or the plan misses the copied entries.
        return CreateStandIn<Root>(IID_IUdfEntryTree, reinterpret_cast<void**>(root));
    }

    HRESULT SetVolumeLabel(const char* label) override { return Called("SetVolumeLabel(%s)", label); }

    HRESULT Write(const char* workingFolder, uint32_t mode, uint32_t speed, uint32_t flags,
                  IKCDRProgress* progress, uint32_t reserved) override {
        // A null pointer must not reach "%s", whose behaviour would be undefined.
        REPORT_CALL("Write(%s, %#x, %#x, %#x, %u)", workingFolder ? workingFolder : "null", mode, speed,
                    flags, reserved);
        // Progress is optional and gets a single step to 100. The null second argument leaves no
        // way to answer through it.
        if (progress)
            progress->SetProgress(100, nullptr);
        return S_OK;
    }
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {{CLSID_UdfWriter1, CreateStandIn<Planner>},
                                           {CLSID_UdfWriter2, CreateStandIn<Volume>}};
    return classes;
}

} // namespace tessaly::sim
