// The DVD-Audio engine. It makes no DVD-Audio structures: group n becomes AUDIO_TS\ATS_0n_1.AOB, which
// holds the bytes of its items one after the other.

#include "sim/components/files.h"
#include "sim/components/stand_in.h"
#include "tessaly/components/dvd_audio.h"

namespace tessaly::sim {
namespace {

// The steps run while `result` is good, so the first failure is the one returned, and Close() is
// reached on either path. A short read counts as a failure: with a size of 1000 and 600 bytes
// read, those 600 are appended and E_FILE_READ comes back.
HRESULT AppendContent(IQVDataSource& source, Bytes& target) {
    uint64_t size = 0;
    uint32_t read = 0;
    HRESULT result = source.Open();
    if (SUCCEEDED(result))
        result = source.GetSize(&size);
    Bytes content(size);
    if (SUCCEEDED(result))
        result = source.Read(content.data(), static_cast<uint32_t>(size), &read);
    source.Close();
    target.insert(target.end(), content.begin(), content.begin() + read);
    return SUCCEEDED(result) && read != size ? E_FILE_READ : result;
}

// Groups are filled one at a time, between BeginGroup() and EndGroup(), and the open group is the
// last in `m_groups`. Build() refuses to run while a group is open.
class AudioAuthor final : public StandIn<IDvdAudioAuthor> {
public:
    HRESULT BeginGroup(uintptr_t* group) override {
        REPORT_CALL("BeginGroup()");
        // The exchange sets the flag and tests its old value in one step. A second call without
        // EndGroup() fails and leaves the open group as it was.
        if (std::exchange(m_inGroup, true))
            return E_INVALID_STATE;
        *group = m_groups.size();
        m_groups.emplace_back();
        return S_OK;
    }

    HRESULT AddItem(DvdAudioItemRecord* record, uint32_t* first, uint32_t* second, uintptr_t* item) override {
        REPORT_CALL("AddItem(%u, %u, %u)", record->itemKind, record->contentKind, record->secondContentKind);
        if (!m_inGroup)
            return E_INVALID_STATE;
        // Writing through GetAddressOf() stores the pointers without AddRef, so the item takes
        // over the record's references and releases them when it goes. When the call fails above,
        // they stay with the caller.
        Item& added = m_groups.back().emplace_back();
        *added.content.GetAddressOf() = record->content;
        *added.secondContent.GetAddressOf() = record->secondContent;
        *first = *second = 0;
        *item = m_groups.back().size() - 1;
        return S_OK;
    }

    HRESULT EndGroup() override {
        REPORT_CALL("EndGroup()");
        return std::exchange(m_inGroup, false) ? S_OK : E_INVALID_STATE;
    }

    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }

    HRESULT Build(const char* folder, const char* secondFolder, IKdvdProgress* progress, uintptr_t,
                  uintptr_t) override {
        REPORT_CALL("Build(%s, %s)", folder, secondFolder);
        HRESULT result = m_inGroup ? E_INVALID_STATE : S_OK;
        // With no groups the loop is skipped, which also avoids the division by zero, and the
        // result is S_OK.
        for (size_t index = 0; index < m_groups.size() && SUCCEEDED(result); ++index) {
            const std::string name = "AUDIO_TS\\ATS_0" + std::to_string(index + 1) + "_1.AOB";
            // The name is joined on with no separator, so `folder` must end in one. AUDIO_TS must
            // exist, as saving creates no folders.
            result = SaveGroup(m_groups[index], folder + name);
            // Three groups report 33, 66 and 100.
            progress->SetProgress(static_cast<uint32_t>(100 * (index + 1) / m_groups.size()), nullptr);
        }
        return result;
    }

private:
    struct Item {
        ComPtr<IQVDataSource> content;
        ComPtr<IQVDataSource> secondContent;
    };

    static HRESULT SaveGroup(const std::vector<Item>& items, const std::string& path) {
        Bytes bytes;
        for (const Item& item : items) {
            // The second content, where there is one, is taken in place of the first, not in
            // addition to it.
            IQVDataSource* source = (item.secondContent ? item.secondContent : item.content).Get();
            if (const HRESULT result = AppendContent(*source, bytes); FAILED(result))
                return result;
        }
        // The file is written after the last item was read, so a failed read leaves no partial
        // file.
        return SaveBytes(path, bytes);
    }

    std::vector<std::vector<Item>> m_groups;
    bool m_inGroup = false;
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {{CLSID_DvdAudioAuthor, CreateStandIn<AudioAuthor>}};
    return classes;
}

} // namespace tessaly::sim
