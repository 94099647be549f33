#include "model/images/multi_file_source_ex.h"

#include "runtime/component_loader.h"
#include "runtime/error.h"

namespace tessaly {
namespace {

constexpr uint8_t kPatchedBit = 0x08;

} // namespace

HRESULT AskParserForLayerBreak(const std::string& path, uint32_t totalBlocks, uint32_t& layerBreak,
                               DvdLayerRecord& record) {
    record = {.totalBlocks = totalBlocks};
    ComPtr<IDvdParser> parser;
    if (FAILED(CreateComponent(CLSID_DvdParser, parser)))
        return S_OK;
    ComPtr<IDvdLayerInfo> layers;
    RETURN_IF_FAILED(QueryCom(parser.Get(), layers));
    RETURN_IF_FAILED(parser->Open(path.c_str(), 0));
    uint32_t answer = 0;
    RETURN_IF_FAILED(layers->GetLayerBreak(0, DVD_LAYER0_CAPACITY, 0, 0, &answer, &record));
    if (record.found != 0)
        layerBreak = answer;
    return S_OK;
}

HRESULT CPriMultiFileSourceEx::Open(uint32_t mode, const std::string& path) {
    m_record = {};
    m_patchesLeft = m_record.patchOffsets.size();
    RETURN_IF_FAILED(CPriMultiFileSource::Open(mode, path));
    if (mode != IMAGEMODE_DATA)
        return S_OK;
    const HRESULT found = FindSplitPoint();
    RETURN_IF_FAILED(SeekBytes(SEEK_FROM_START, 0));
    return found;
}

HRESULT CPriMultiFileSourceEx::FindSplitPoint() {
    std::array<uint8_t, ISOSplitRecord::kSize> bytes = {};
    RETURN_IF_FAILED(SeekBytes(SEEK_FROM_START, ISOSplitRecord::kSecondPlace));
    RETURN_IF_FAILED(ReadAll(bytes));
    if (const auto record = DecodeSplitRecord(bytes)) {
        m_record = *record;
    } else {
        // An image that the parser cannot read simply has no split point.
        DvdLayerRecord layers = {};
        ComputeSplitPoint(m_record.splitPoint, layers);
    }
    return S_OK;
}

HRESULT CPriMultiFileSourceEx::ComputeSplitPoint(uint32_t& splitPoint, DvdLayerRecord& record) const {
    return AskParserForLayerBreak(Parts().front().name, static_cast<uint32_t>(Size() / kDataBlockSize),
                                  splitPoint, record);
}

HRESULT CPriMultiFileSourceEx::ReadBytes(ByteSpan buffer, uint32_t& read) {
    const uint64_t start = Position();
    RETURN_IF_FAILED(CPriMultiFileSource::ReadBytes(buffer, read));
    if (!m_patchEnabled || !m_record.patch || Mode() != IMAGEMODE_DATA)
        return S_OK;
    for (const uint64_t offset : m_record.patchOffsets) {
        if (m_patchesLeft != 0 && offset >= start && offset - start < read) {
            buffer[offset - start] &= static_cast<uint8_t>(~kPatchedBit);
            --m_patchesLeft;
        }
    }
    return S_OK;
}

void* CPriMultiFileSourceEx::FindInterface(REFIID iid) {
    void* own = FindAmong<IKDVDDLSplitPointInfo>(iid, this);
    return own ? own : CPriMultiFileSource::FindInterface(iid);
}

HRESULT CPriMultiFileSourceEx::EnableHeaderPatch(BOOL enable) {
    m_patchEnabled = enable != FALSE;
    return S_OK;
}

HRESULT CPriMultiFileSourceEx::GetSplitPoint(uint32_t* block) {
    SetOptional(block, m_record.splitPoint);
    return S_OK;
}

} // namespace tessaly
