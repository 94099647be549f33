#pragma once

#include "dlt/dlt_output.h"
#include "runtime/com/co_class.h"

#include <mutex>

namespace tessaly {

/// The host's way to one DDP mastering job.
class COVXDLTOutput final : public CoClass<IQVDLT_Output, IQVDLT_Output2> {
public:
    HRESULT Init(const char* imagePath, const DDPPARAM* param) override;
    HRESULT InitEx2(uint32_t flags, const char* videoTsFolder, uintptr_t, const char* workFolder,
                    const DDPPARAM* param) override;
    HRESULT OutputToDLT(IQVDevice_SeqAccess* tape, IKdvdProgress* progress, uint32_t flags,
                        uintptr_t) override;
    HRESULT OutputDDPID(const char* path) override;
    HRESULT OutputControlDat(const char* path, uintptr_t, uintptr_t) override;
    HRESULT OutputVOBTableDat(const char* path) override;

    HRESULT OutputToFolder(const char* folder, IKdvdProgress* progress, uintptr_t, uintptr_t) override;

private:
    template <class Call>
    HRESULT Serve(Call call) {
        return Guard([&] {
            const std::scoped_lock hold(m_lock);
            return Record(call());
        });
    }

    std::recursive_mutex m_lock;
    CXDltOutput m_output;
};

} // namespace tessaly
