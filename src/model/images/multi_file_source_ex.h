#pragma once

#include "model/images/multi_file_source.h"
#include "model/images/split_record.h"
#include "tessaly/components/dvd_parser.h"

namespace tessaly {

/// Asks the DVD structure parser where an image can change layers. `layerBreak` is written only when
/// `record.found` is; a parser that is not installed is no failure.
HRESULT AskParserForLayerBreak(const std::string& path, uint32_t totalBlocks, uint32_t& layerBreak,
                               DvdLayerRecord& record);

/// A multi-file source that also knows the dual-layer split point of a data image.
class CPriMultiFileSourceEx final : public CPriMultiFileSource, public IKDVDDLSplitPointInfo {
public:
    using CPriMultiFileSource::Open;
    /// A data image must reach past its split record, so it needs 33 blocks.
    HRESULT Open(uint32_t mode, const std::string& path) override;
    HRESULT ReadBytes(ByteSpan buffer, uint32_t& read) override;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return CPriMultiFileSource::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT EnableHeaderPatch(BOOL enable) override;
    HRESULT GetSplitPoint(uint32_t* block) override;

private:
    void* FindInterface(REFIID iid) override;
    HRESULT FindSplitPoint();
    HRESULT ComputeSplitPoint(uint32_t& splitPoint, DvdLayerRecord& record) const;

    bool m_patchEnabled = false;
    ISOSplitRecord m_record;
    size_t m_patchesLeft = 0;
};

} // namespace tessaly
