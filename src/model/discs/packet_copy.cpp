// Copying a disc that was written in packets, entry by entry.

#include "model/discs/component_copy.h"
#include "runtime/component_loader.h"
#include "tessaly/components/dvd_parser.h"
#include "tessaly/components/udf.h"

#include <bit>

namespace tessaly {
namespace {

// Rebuilds a packet-written disc on another one through UDF components. SourceVolume attaches a
// reader to the source drive, Target reads the state of the target disc and has a writer work out
// needed blocks and capacity. PlanPacketCopy stops there. CopyByPacketWriting goes on: it attaches
// a writer volume, chooses setup flags from disc type and content, adds the root entries one by
// one and finally calls Write, with the disc and session closed as the source's are.
constexpr uint32_t kPacketBytes = 0x10000;
constexpr uint32_t kFirstWriterMode = 2;
constexpr uint32_t kDefaultWriterMode = 3;
/// An estimate tells only the first three layouts apart.
constexpr uint32_t kEstimatedLayouts = UDFVOLUME_FIRST_LAYOUT * 0b111;

/// What a file system keeps about the source medium itself.
constexpr std::wstring_view kBookkeeping[] = {L".Sys-Reserved-RW-Bitmap.GROW", L"Non-Allocatable Space"};

constexpr uint32_t kDvdDashRw = DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE | DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE;

// The lowest layout bit decides. The division moves the first layout to bit 0, so the first gives
// mode 2, the second 3 and the third 4; with the second and third both set the result is 3. No
// layout gives the default, also 3.
uint32_t WriterMode(uint32_t layouts) {
    if (layouts == 0)
        return kDefaultWriterMode;
    return kFirstWriterMode + static_cast<uint32_t>(std::countr_zero(layouts / UDFVOLUME_FIRST_LAYOUT));
}

/// A volume object, detached again before it is released.
struct Volume {
    Volume() = default;
    // A copy would share the object, and the two destructors would detach it twice.
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;
    ~Volume() {
        if (object)
            object->Detach();
    }

    ComPtr<IUdfVolume> object;
};

struct SourceVolume {
    HRESULT Open(const Drive& drive) {
        ComPtr<IUnknown> device;
        ComPtr<IUdfVolumeInfo> info;
        ComPtr<IUdfVolumeTree> tree;
        RETURN_IF_FAILED(GetDeviceObject(drive, device));
        RETURN_IF_FAILED(CreateComponent(CLSID_UdfReader2, volume.object));
        RETURN_IF_FAILED(volume.object->Attach(device.Get()));
        RETURN_IF_FAILED(QueryCom(volume.object.Get(), info));
        RETURN_IF_FAILED(info->GetVolumeLabel(label));
        RETURN_IF_FAILED(QueryCom(info.Get(), tree));
        RETURN_IF_FAILED(tree->GetRoot(root.GetAddressOf()));
        RETURN_IF_FAILED(root ? QueryCom(root.Get(), reader) : E_POINTER);
        return Record(QueryCom(root.Get(), content));
    }

    // Declared first and therefore destroyed last, so the root and the interfaces taken from it
    // are released before the volume is detached.
    Volume volume;
    char label[UDF_LABEL_SIZE] = {};
    ComPtr<IUdfEntryTree> root;
    ComPtr<IUdfEntryReader> reader;
    ComPtr<IUdfEntryWriter> content;
};

struct Target {
    HRESULT Inspect(const Drive& drive) {
        OpenDrive open(*drive);
        RETURN_IF_FAILED(open.Open());
        RETURN_IF_FAILED(drive.infoEx->GetDiscInfoEx(&discInfo, &discExInfo));
        return GetDeviceObject(drive, device);
    }

    // Needs the device that Inspect stores, so Inspect has to succeed first.
    HRESULT Plan(uint32_t writerMode, const SourceVolume& source, PacketCopyPlan& plan) const {
        ComPtr<IUdfWriter> writer;
        RETURN_IF_FAILED(CreateComponent(CLSID_UdfWriter1, writer));
        return Record(writer->PlanCopy(device.Get(), writerMode, kPacketBytes, source.content.Get(),
                                       &plan.neededBlocks, &plan.capacity));
    }

    uint32_t discInfo = 0;
    uint32_t discExInfo = 0;
    ComPtr<IUnknown> device;
};

struct Content {
    uint32_t kind = 0;
    bool video = false;
};

/// A source in which the parser finds nothing, or that it cannot be asked about, holds plain data.
HRESULT ProbeVideo(const Drive& drive, Content& content) {
    std::string root;
    ComPtr<IDvdDiscParser> parser;
    RETURN_IF_FAILED(CreateComponent(CLSID_DvdParser, parser));
    if (FAILED(GetDriveRoot(drive, root)))
        return S_OK;
    // If the parser cannot open the root, the kind stays 0, as it does for plain data; a failure
    // after a successful open does fail the copy.
    if (SUCCEEDED(parser->Open(root.c_str(), 0))) {
        ComPtr<IDvdImageInfo> info;
        RETURN_IF_FAILED(QueryCom(parser.Get(), info));
        RETURN_IF_FAILED(info->GetContentKind(&content.kind));
    }
    ComPtr<IDvdDiscParser2> second;
    uint8_t videoInfo[DVD_VIDEO_INFO_SIZE] = {};
    // The second parser is asked only if the first left the kind at 0. Any failure in this chain
    // means no video and does not fail the copy; a first byte other than zero means video.
    content.video = content.kind == 0 && SUCCEEDED(CreateComponent(CLSID_DvdParser2, second)) &&
                    SUCCEEDED(second->Open(root.c_str(), 0)) &&
                    SUCCEEDED(second->GetVideoInfo(videoInfo, 0)) && videoInfo[0] != 0;
    return S_OK;
}

uint32_t SetupFlags(const Target& target, const Content& content) {
    const uint32_t disc = target.discInfo;
    if ((disc & kDvdDashRw) && (content.kind & DVDCONTENT_VIDEO_RECORDING))
        return UDFSETUP_VIDEO_RECORDING | (content.video ? UDFSETUP_PREPARE | UDFSETUP_VIDEO : 0);
    // Tested before the question of video, because an unformatted CD-RW needs formatting whatever
    // is copied to it.
    if ((disc & (DISCINFO_CDRW | DISCINFO_HIGHSPEEDCDRW)) && !(disc & DISCINFO_ISFORMATTED))
        return UDFSETUP_FORMAT;
    if (!content.video)
        return 0;
    if (disc & (kDvdDashRw | DISCINFO_DVDPLUSRW | DISCINFO_DVDRAM))
        return UDFSETUP_PREPARE | UDFSETUP_VIDEO;
    if (disc & (DISCINFO_DVDR | DISCINFO_DVDPLUSR | DISCINFO_DVDROM))
        return UDFSETUP_WRITE_ONCE | UDFSETUP_VIDEO;
    if (target.discExInfo & DISCEXINFO_BDR)
        return UDFSETUP_PREPARE | UDFSETUP_WRITE_ONCE | UDFSETUP_VIDEO;
    return (target.discExInfo & DISCEXINFO_BDRE) ? UDFSETUP_FORMAT : 0;
}

/// The copy is closed as far as the source is.
uint32_t WriteFlags(uint32_t sourceDisc, const Content& content, uint32_t burnFlags) {
    const uint32_t asVideo = content.video ? UDFWRITE_CLOSE_AS_VIDEO : 0;
    uint32_t flags = (burnFlags & BURNPARAM_DONOTEJECTAFTERBURNING) ? UDFWRITE_NO_EJECT : 0;
    // Disc and session are decided separately. A source that is appendable but whose last session
    // is closed gives UDFWRITE_KEEP_DISC_OPEN with UDFWRITE_CLOSE_SESSION. The video flag is added
    // only where something is closed.
    flags |= (sourceDisc & DISCINFO_ISAPPENDABLE) ? UDFWRITE_KEEP_DISC_OPEN : UDFWRITE_CLOSE_DISC | asVideo;
    flags |= (sourceDisc & DISCINFO_ISSESSIONAPPENDABLE) ? UDFWRITE_KEEP_SESSION_OPEN
                                                         : UDFWRITE_CLOSE_SESSION | asVideo;
    return flags;
}

HRESULT CopyEntries(const SourceVolume& source, IUdfTargetVolume& volume) {
    ComPtr<IUdfEntryTree> root;
    const std::string label(FieldText(source.label));
    int32_t count = 0;
    RETURN_IF_FAILED(volume.GetRoot(root.GetAddressOf()));
    // A source without a label passes on a single space, not an empty string.
    RETURN_IF_FAILED(volume.SetVolumeLabel(label.empty() ? " " : label.c_str()));
    RETURN_IF_FAILED(source.root->GetEntryCount(&count));
    // An empty source is a success: the target still gets its label and is written without
    // entries.
    if (count < 1)
        return S_OK;

    ComPtr<IUdfEntryWriter> writer;
    RETURN_IF_FAILED(root ? QueryCom(root.Get(), writer) : E_POINTER);
    for (int32_t index = 0; index < count; ++index) {
        UdfEntry entry = {};
        RETURN_IF_FAILED(source.reader->GetEntry(index, &entry));
        // The name ends at its first null or, if there is none, at the end of the array, so a name
        // that fills the field is not read past its end.
        const std::wstring_view name(entry.name, std::ranges::find(entry.name, L'\0'));
        // Only an exact match of the whole name is left out. The index still counts such entries,
        // since it addresses the source's own list.
        if (std::ranges::find(kBookkeeping, name) == std::end(kBookkeeping))
            RETURN_IF_FAILED(writer->CopyEntry(source.reader.Get(), index, 0, 0, 0));
    }
    return S_OK;
}

} // namespace

HRESULT CopyByPacketWriting(const PacketSource& source, const Drive& targetDrive, const CopyJob& job) {
    const bool throughFile = (job.burnFlags & BURNPARAM_SAVETOFILEFIRST) != 0;
    const uint32_t writerMode = WriterMode(source.volumeFlags & UDFVOLUME_ANY_LAYOUT);
    SourceVolume from;
    Target target;
    PacketCopyPlan plan;
    RETURN_IF_FAILED(from.Open(source.drive));
    RETURN_IF_FAILED(from.reader->SetWorkFolder(job.workingFolder, &plan.workData));
    RETURN_IF_FAILED(target.Inspect(targetDrive));
    RETURN_IF_FAILED(target.Plan(writerMode, from, plan));
    // Checked only if the copy goes through a file, and before any target volume is created. A
    // need equal to the capacity passes.
    if (throughFile && plan.capacity < plan.neededBlocks)
        return Fail(E_PACKET_COPY_FAILED);

    Volume to;
    ComPtr<IUdfWriteSetup> setup;
    Content content;
    RETURN_IF_FAILED(CreateComponent(CLSID_UdfWriter2, to.object));
    // A blank disc has no volume to attach to yet.
    to.object->Attach(target.device.Get());
    RETURN_IF_FAILED(QueryCom(to.object.Get(), setup));
    RETURN_IF_FAILED(ProbeVideo(source.drive, content));
    // The setup flags are set before the target volume is asked for and filled, and they combine
    // the layout's writer mode with what disc and content need.
    RETURN_IF_FAILED(setup->SetWriteFlags(writerMode | SetupFlags(target, content), job.progress));

    ComPtr<IUdfTargetVolume> volume;
    RETURN_IF_FAILED(QueryCom(to.object.Get(), volume));
    RETURN_IF_FAILED(CopyEntries(from, *volume.Get()));
    return Record(volume->Write(job.workingFolder, throughFile ? UDFMODE_THROUGH_FILE : 0, kAnySpeed,
                                WriteFlags(source.discInfo, content, job.burnFlags), job.progress, 0));
}

// Only measures: no target volume is created and nothing is written. Unlike the copy itself, it
// sets a work folder only when one is given.
HRESULT PlanPacketCopy(const PacketSource& source, const Drive& targetDrive, const char* workingFolder,
                       PacketCopyPlan& plan) {
    SourceVolume from;
    Target target;
    RETURN_IF_FAILED(from.Open(source.drive));
    if (workingFolder)
        RETURN_IF_FAILED(from.reader->SetWorkFolder(workingFolder, &plan.workData));
    RETURN_IF_FAILED(target.Inspect(targetDrive));
    // A source that has only a layout beyond the first three gives 0 after the mask and is
    // estimated with the default mode 3.
    return target.Plan(WriterMode(source.volumeFlags & kEstimatedLayouts), from, plan);
}

} // namespace tessaly
