// The JPEG decoder. It takes the size from the file's frame header (ITU-T T.81) but decodes nothing:
// every picture is an even grey.

#include "sim/components/files.h"
#include "sim/components/stand_in.h"
#include "tessaly/components/jpeg_decoder.h"

#include <optional>

namespace tessaly::sim {
namespace {

constexpr uint8_t kGrey = 0x80;

// Walks the segments from one marker to the next until a frame header turns up. A preview picture
// inside another segment is jumped over along with it. No frame header gives nullopt.
std::optional<JpegInfo> FindFrame(ByteSpan file) {
    constexpr uint32_t kStartOfImage = 0xFFD8;
    constexpr uint32_t kBaselineFrame = 0xFFC0;
    constexpr uint32_t kProgressiveFrame = 0xFFC2;
    // Marker and length take two bytes each and the sample precision one, which puts the height at
    // 5 and the width at 7.
    constexpr size_t kHeightAt = 5;
    constexpr size_t kWidthAt = 7;
    if (file.size() < 2 || GetNumber(file, 0, 2) != kStartOfImage)
        return std::nullopt;
    // The length counts itself but not its marker: a segment at 2 with length 16 is followed by
    // one at 20. The condition keeps the reads up to the width inside the file.
    for (size_t at = 2; at + kWidthAt + 2 <= file.size(); at += 2 + GetNumber(file, at + 2, 2)) {
        if (const uint32_t marker = GetNumber(file, at, 2);
            marker >= kBaselineFrame && marker <= kProgressiveFrame)
            return JpegInfo{.width = GetNumber(file, at + kWidthAt, 2),
                            .height = GetNumber(file, at + kHeightAt, 2)};
    }
    return std::nullopt;
}

class JpegDecoder final : public StandIn<IJpegDecoder> {
public:
    HRESULT Open(const char* path) override {
        REPORT_CALL("Open(%s)", path);
        // One file at a time: Close() must come before the next Open(). A failed Open() needs no
        // Close().
        if (m_frame)
            return E_INVALID_STATE;
        m_frame = FindFrame(LoadBytes(path));
        return m_frame ? S_OK : E_PICTURE_READ;
    }

    HRESULT Close() override {
        m_frame.reset();
        REPORT_CALL("Close()");
        return S_OK;
    }

    HRESULT GetInfo(JpegInfo* info) override {
        REPORT_CALL("GetInfo()");
        if (!m_frame)
            return E_INVALID_STATE;
        *info = *m_frame;
        return S_OK;
    }

    HRESULT Decode(uint8_t* pixels) override {
        REPORT_CALL("Decode()");
        if (!m_frame)
            return E_INVALID_STATE;
        // Rows are padded to four bytes, so a width of 5 takes 16 bytes. The caller's buffer must
        // hold that times the height.
        std::fill_n(pixels, (size_t{m_frame->width} * 3 + 3) / 4 * 4 * m_frame->height, kGrey);
        return S_OK;
    }

private:
    std::optional<JpegInfo> m_frame;
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {{CLSID_JpegDecoder, CreateStandIn<JpegDecoder>}};
    return classes;
}

} // namespace tessaly::sim
