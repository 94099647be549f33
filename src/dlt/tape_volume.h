#pragma once

// The layout of a master's volume on tape (ISO 1001), which the writing and the verifying pass both
// follow: VOL1, then each file of the master framed by its labels and file marks, and a second mark
// behind the last.

#include "dlt/dlt_output.h"
#include "dlt/tape_labels.h"

namespace tessaly {

class LayerReader;

enum class LabelKind { Volume, Header1, Header2, Trailer1, Trailer2 };
enum class MarkKind { AfterHeader, AfterData, AfterTrailer };

/// Where a data block lies in the volume.
struct BlockPlace {
    DdpFile file;
    size_t index;
    size_t count;
    /// In the DDPID file, the file that the record maps: `DdpFile::Ddpid` for the identifier record.
    DdpFile subject;
};

/// What a pass over the tape does with each part of the volume.
class VolumePass {
public:
    /// Comes before anything of the file; for the first, also before VOL1.
    virtual HRESULT StartFile(DdpFile file) = 0;
    virtual HRESULT OnLabel(DdpFile file, LabelKind kind, const Label& label) = 0;
    /// The block is `content` filled with zeros to `length` bytes.
    virtual HRESULT OnBlock(const BlockPlace& place, ConstByteSpan content, size_t length) = 0;
    virtual HRESULT OnMarks(DdpFile file, MarkKind kind, uint32_t count) = 0;
    virtual HRESULT EndFile(DdpFile file) = 0;

protected:
    VolumePass() = default;
    VolumePass(const VolumePass&) = default;
    VolumePass& operator=(const VolumePass&) = default;
    ~VolumePass() = default;
};

/// Hands `pass` the volume of the job's current layer, part by part, and ends at its first failure. The
/// image's blocks are read from `layer` on the way; each label is dated by `today`.
HRESULT PassOverVolume(const DdpJob& job, const DescriptorFiles& files, LayerReader& layer, Date (*today)(),
                       VolumePass& pass);

} // namespace tessaly
