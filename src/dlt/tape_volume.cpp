/*
 * Walks a master's volume in tape order and hands each part to a VolumePass, so that writing and
 * verifying share one layout. PassOverVolume frames each file with labels and marks; in between,
 * PassOverContent cuts the descriptor files from memory, or PassOverImage reads the image from the
 * layer. Both give back the number of blocks, which the trailer label needs.
 */
#include "dlt/tape_volume.h"

#include "dlt/layer_reader.h"

namespace tessaly {
namespace {

/// The blocks of a file that is built whole before the volume.
struct Content {
    ByteView bytes;
    size_t blockLength;
    /// The last block is filled with zeros to this length.
    size_t fillTo;
};

// DDPID records go one to a block, so a block's index is also its record's. The empty result for
// Image has a block length of 0 and must not reach PassOverContent, which divides by it.
Content ContentOf(DdpFile file, const DescriptorFiles& files, size_t imageBlockLength) {
    switch (file) {
    case DdpFile::Ddpid:
        return {files.ddpid, kDdpRecordSize, 0};
    case DdpFile::VobTable:
        return {files.vobTable, kVobTableBlockSize, kVobTableBlockSize};
    case DdpFile::Control:
        return {files.control, imageBlockLength, 0};
    case DdpFile::Image:
        break;
    }
    return {};
}

HRESULT PassOverContent(DdpFile file, const Content& content, std::span<const DdpFile> master,
                        VolumePass& pass, size_t& blocks) {
    // 5000 bytes in blocks of 2048 make 3 blocks, with 904 bytes left for the last. Empty content
    // makes none.
    blocks = DivideRoundingUp(content.bytes.Size(), content.blockLength);
    for (size_t index = 0; index < blocks; ++index) {
        // Record n of the DDPID file belongs to file n of the master, so there must not be more
        // records than files.
        const BlockPlace place{file, index, blocks, file == DdpFile::Ddpid ? master[index] : file};
        const ByteView block = content.bytes.Sub(index * content.blockLength, content.blockLength);
        RETURN_IF_FAILED(pass.OnBlock(place, block.Span(), content.fillTo));
    }
    return S_OK;
}

HRESULT PassOverImage(LayerReader& layer, VolumePass& pass, size_t& blocks) {
    blocks = layer.BlockCount();
    RETURN_IF_FAILED(layer.Start());
    // The layer itself ends the loop. BlockCount has to agree with it, because the trailer states
    // that number.
    for (size_t index = 0; !layer.AtEnd(); ++index) {
        RETURN_IF_FAILED(layer.ReadNext());
        const BlockPlace place{DdpFile::Image, index, blocks, DdpFile::Image};
        RETURN_IF_FAILED(pass.OnBlock(place, layer.Sectors(), layer.Block().size()));
    }
    return S_OK;
}

} // namespace

HRESULT PassOverVolume(const DdpJob& job, const DescriptorFiles& files, LayerReader& layer, Date (*today)(),
                       VolumePass& pass) {
    const std::vector<DdpFile> master = MasterFiles(job);
    for (const DdpFile file : master) {
        const TapeFile labels = DescribeTapeFile(job, file);
        RETURN_IF_FAILED(pass.StartFile(file));
        if (file == master.front()) {
            const Label volume = FormatVol1Label(1, job.param.volumeSerial, job.param.owner);
            RETURN_IF_FAILED(pass.OnLabel(file, LabelKind::Volume, volume));
        }
        RETURN_IF_FAILED(pass.OnLabel(file, LabelKind::Header1, SetHdr1(labels, today())));
        RETURN_IF_FAILED(pass.OnLabel(file, LabelKind::Header2, FormatHdr2Label("HDR", labels)));
        RETURN_IF_FAILED(pass.OnMarks(file, MarkKind::AfterHeader, 1));

        size_t blocks = 0;
        // The control file takes the image's block length, which is asked for before PassOverImage
        // starts the layer. The reader must therefore know it from its construction on.
        RETURN_IF_FAILED(
            file == DdpFile::Image
                ? PassOverImage(layer, pass, blocks)
                : PassOverContent(file, ContentOf(file, files, layer.Block().size()), master, pass, blocks));
        RETURN_IF_FAILED(pass.OnMarks(file, MarkKind::AfterData, 1));
        // The count is known only after the data has passed, so it stands here and not in HDR1.
        const Label trailer = SetEof1(labels, today(), static_cast<uint32_t>(blocks));
        RETURN_IF_FAILED(pass.OnLabel(file, LabelKind::Trailer1, trailer));
        RETURN_IF_FAILED(pass.OnLabel(file, LabelKind::Trailer2, FormatHdr2Label("EOF", labels)));
        // A second mark behind the last file ends the volume.
        RETURN_IF_FAILED(pass.OnMarks(file, MarkKind::AfterTrailer, file == master.back() ? 2 : 1));
        RETURN_IF_FAILED(pass.EndFile(file));
    }
    return S_OK;
}

} // namespace tessaly
