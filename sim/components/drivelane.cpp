// The video builders. They encode no video: a title's "stream" is its pictures' pixels, scaled to the
// frame of the format, one picture after the other.

#include "sim/components/drivelane_project.h"
#include "sim/components/files.h"
#include "sim/recorder/cd_sector.h"
#include "sim/volume/iso_writer.h"

namespace tessaly::sim {
namespace {

struct Frame {
    int32_t width;
    int32_t height;
};

constexpr Frame kDvdFrame{720, 576};
constexpr Frame kVcdFrame{352, 288};
constexpr Frame kSvcdFrame{480, 576};

// Adds one picture of width * height * 3 bytes to the stream, which is 1,244,160 bytes for the DVD
// frame. The flags and values serve the report alone and stay zero if their calls don't fill them.
// A failure to get the size or the scaled image ends the build.
HRESULT AppendPicture(IKdvdPhotoSet& photos, uint32_t index, Frame frame, Bytes& stream) {
    Frame own = {};
    int32_t counts[2] = {};
    uint32_t values[3] = {};
    uint8_t flags[3] = {};
    photos.GetPhotoFlags(index, &flags[0], &flags[1], &flags[2]);
    photos.GetPhotoInfo(index, &values[0], &values[1], &values[2]);
    if (const HRESULT result = photos.GetImageSize(index, &own.width, &own.height, &counts[0], &counts[1]);
        FAILED(result))
        return result;
    REPORT_CALL("Picture(%dx%d, counts %d %d, values %x %x %x, flags %x %x %x)", own.width, own.height,
                counts[0], counts[1], values[0], values[1], values[2], flags[0], flags[1], flags[2]);
    // The old size is kept as an offset, because resize() may move the buffer. The pointer for the
    // new picture must be taken after it.
    const size_t start = stream.size();
    stream.resize(start + size_t{3} * frame.width * frame.height);
    return photos.GetScaledImage(index, frame.width, frame.height, stream.data() + start);
}

/// One stream for each title.
HRESULT PullPictures(const DiscLayerResult& project, Frame frame, ICallBack& progress,
                     std::vector<Bytes>& streams) {
    for (IKdvdPhotoSet* photos : project.photoSets) {
        // A photo set without pictures still gets its empty stream, so the titles after it keep
        // their numbers.
        Bytes& stream = streams.emplace_back();
        uint32_t count = 0;
        photos->GetCount(&count);
        for (uint32_t index = 0; index < count; ++index) {
            if (const HRESULT result = AppendPicture(*photos, index, frame, stream); FAILED(result))
                return result;
        }
        uint32_t cancel = 0;
        // Progress goes out after a title's last picture: two titles report 50 and 100. A cancel
        // is therefore noticed between titles, and a cancel at 100 still ends in E_ABORT.
        progress.OnProgress(static_cast<uint32_t>(100 * streams.size() / project.photoSets.size()), &cancel);
        if (cancel != 0)
            return E_ABORT;
    }
    return S_OK;
}

/// Title n becomes VIDEO_TS\VTS_nn_1.VOB.
class DvdVideoBuilder final : public StandIn<IDvdVideoBuilder> {
public:
    HRESULT Reserved1() override { return E_NOTIMPL; }

    HRESULT Build(DiscLayerResult* project, ICallBack* progress, uintptr_t, const char* folder,
                  uint32_t option, uintptr_t, uintptr_t) override {
        REPORT_CALL("BuildDvd(%s, %u)", folder, option);
        std::vector<Bytes> streams;
        // The streams are complete before the first file is written, so a cancel or a bad picture
        // leaves no files behind.
        HRESULT result = project ? PullPictures(*project, kDvdFrame, *progress, streams) : E_POINTER;
        for (size_t title = 1; title <= streams.size() && SUCCEEDED(result); ++title) {
            // Titles count from 1 and take two digits: 3 gives VTS_03_1.VOB and 12 gives
            // VTS_12_1.VOB. The VIDEO_TS folder must exist already.
            const std::string name = (title < 10 ? "VTS_0" : "VTS_") + std::to_string(title) + "_1.VOB";
            result = SaveBytes(std::filesystem::path(folder) / "VIDEO_TS" / name, streams[title - 1]);
        }
        return result;
    }
};

/// An .IXA image: a table of start times in the place of one sector, then the tracks' sectors.
class IxaImage {
public:
    /// `blockSize` tells the form. Empty sectors fill the track to its least length.
    void AddTrack(Bytes content, size_t blockSize) {
        // Rounds up to whole blocks: 5000 bytes in blocks of 2048 make 3. The resize below fills
        // the rest with zeros, so that the last subspan() in the loop is a full block too.
        const size_t blocks =
            std::max<size_t>((content.size() + blockSize - 1) / blockSize, cd::kShortestTrack);
        const uint8_t subMode = blockSize == cd::kDataSize ? cd::kSubModeData : cd::kSubModeForm2;
        // The XA subheader is four bytes with the submode third, and the format stores it twice.
        const Bytes subHeader = {0, 0, subMode, 0, 0, 0, subMode, 0};
        content.resize(blocks * blockSize);
        for (size_t at = 0; at < content.size(); at += blockSize) {
            const Fields body = Fields().Append(subHeader).Append(ByteSpan(content).subspan(at, blockSize));
            // `m_next` runs on across tracks, so a sector's address is its place in the whole
            // image.
            cd::Sector sector = cd::MakeSector(m_next++, 2, body.Data());
            cd::ProtectXa(sector);
            m_sectors.Append(sector);
        }
        // The end of this track is the start of the next one.
        m_starts.push_back(m_next);
    }

    Bytes Build() const {
        Fields image;
        // `m_starts` has one entry more than there are tracks, the last being the end of the
        // image. Tracks of 400 and 500 sectors give a count of 2 and the entries 0, 400 and 900.
        image.Text("KCDXAIMGtrk", 11).U8(m_starts.size() - 1);
        for (const int32_t start : m_starts)
            image.U8(0).Append(cd::AddressToMsf(start));
        return image.PadTo(cd::kSectorSize).Append(m_sectors.Data()).Data();
    }

private:
    std::vector<int32_t> m_starts = {0};
    int32_t m_next = 0;
    Fields m_sectors;
};

/// A form 1 track with an empty file system, then a form 2 track for each title.
template <bool Super>
class VcdImageBuilder final : public StandIn<IVcdImageBuilder> {
public:
    HRESULT Build(DiscLayerResult* project, ICallBack* progress, uintptr_t, const char* text,
                  const char* imagePath, uintptr_t, uint32_t burnFlags, uint32_t value, uintptr_t) override {
        REPORT_CALL("Build%s(%s, %s, 0x%x, %u)", Super ? "Svcd" : "Vcd", text ? text : "", imagePath,
                    burnFlags, value);
        // The disc record has to be set, though nothing is read from it here.
        if (!project || !project->discRecord)
            return E_POINTER;
        std::vector<Bytes> streams;
        if (const HRESULT result = PullPictures(*project, Super ? kSvcdFrame : kVcdFrame, *progress, streams);
            FAILED(result))
            return result;
        IxaImage image;
        // The file system must be added first to become track 1, with the titles following in the
        // order of the photo sets.
        image.AddTrack(WriteIsoImage({{Super ? "SVCD" : "VCD", {}}}), cd::kDataSize);
        for (Bytes& stream : streams)
            image.AddTrack(std::move(stream), cd::kForm2DataSize);
        return SaveBytes(imagePath, image.Build());
    }
};

} // namespace

// The two image builders are one template, with the flag choosing frame size and volume label. The
// project's class is local to its own file, so it comes in through a function.
std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {
        {CLSID_VideoAuthoring1, CreateDiscLayerProject},
        {CLSID_VideoAuthoring2, CreateStandIn<DvdVideoBuilder>},
        {CLSID_VideoAuthoring3, CreateStandIn<VcdImageBuilder<false>>},
        {CLSID_VideoAuthoring4, CreateStandIn<VcdImageBuilder<true>>},
    };
    return classes;
}

} // namespace tessaly::sim
