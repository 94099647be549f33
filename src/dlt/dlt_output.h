#pragma once

#include "dlt/ddp_records.h"
#include "dlt/dlt_log.h"
#include "dlt/iso_directory.h"
#include "dlt/vob_table.h"
#include "runtime/file_log.h"
#include "tessaly/data_source.h"
#include "tessaly/dlt_output.h"

namespace tessaly {

class CPriMultiFileSource;
class Tape;

/// The files that go before IMAGE.DAT. One that the job does not have is empty.
struct DescriptorFiles {
    std::vector<uint8_t> ddpid;
    std::vector<uint8_t> vobTable;
    std::vector<uint8_t> control;
};

/// One DDP mastering job. The methods of `IQVDLT_Output` and `IQVDLT_Output2` have the same contract
/// here, but may throw.
class CXDltOutput {
public:
    /// Opens OVDLTLog.txt in the module's folder, if that file exists.
    CXDltOutput();
    CXDltOutput(const CXDltOutput&) = delete;
    CXDltOutput& operator=(const CXDltOutput&) = delete;
    ~CXDltOutput();

    HRESULT Init(const char* imagePath, const DDPPARAM* param);
    HRESULT InitEx2(uint32_t flags, const char* videoTsFolder, const char* workFolder, const DDPPARAM* param);

    HRESULT OutputToDLT(IQVDevice_SeqAccess* agent, IKdvdProgress* progress, uint32_t flags);
    HRESULT OutputDDPID(const char* path);
    HRESULT OutputControlDat(const char* path);
    HRESULT OutputVOBTableDat(const char* path);
    HRESULT OutputToFolder(const char* folder, IKdvdProgress* progress);

    /// Reads the tape from its beginning and holds it against what the job would write now.
    HRESULT VerifyTape(IQVDevice_SeqAccess* agent, IKdvdProgress* progress, IQVDataSource& image);
    /// Dumps the labels and blocks of any labelled tape to the optional `log`, and leaves the drive
    /// closed. It needs no job.
    HRESULT ParseTape(IQVDevice_SeqAccess* tape, int32_t indent, IXLogUtil2* log);

    HRESULT BuildControlSector(std::vector<uint8_t>& sector);
    HRESULT BuildVobTable(std::vector<uint8_t>& table) const;
    /// The size of layer 0 near `requested` that ends where a cell does; else, and after a failure,
    /// `requested` itself.
    HRESULT FindCellBoundarySplit(uint32_t requested, uint32_t& chosen);

    /// Brings the region byte and the directory records among these image sectors in line with the job.
    HRESULT GetFileCgms(ByteSpan sectors, uint32_t first) const;
    /// Copies 2048-byte sectors to `output`, each behind its prefix. Every tenth sector of video since
    /// the start of the output is marked as scrambled.
    void MarkSectors(ConstByteSpan sectors, ByteSpan output, uint32_t first);

    const DdpJob& Job() const { return m_job; }
    const DltLog& Log() const { return m_log; }

private:
    struct VideoFile {
        SectorRange sectors;
        uint8_t titleSet;
    };

    /// Where the image keeps what the output changes or marks.
    struct ImageLayout {
        uint8_t region = 0;
        uint32_t managerIfo = 0;
        uint32_t managerBup = 0;
        SectorRange directory;
        std::vector<VideoFile> vobs;
        std::vector<VideoFile> informationFiles;
    };

    /// What the image is still to be built from.
    struct FolderSource {
        uint32_t flags;
        std::string videoTs;
        std::string workFolder;
    };

    void ForgetJob();
    HRESULT Init(const std::string& imagePath);
    HRESULT ReadVolumeInfo(const std::string& imagePath);
    /// Names in the DDP log the component of `classId` when `result` failed for want of it.
    HRESULT NoteMissingComponent(HRESULT result, const CLSID& classId) const;
    HRESULT ScanVideoTs(CPriMultiFileSource& image);
    HRESULT AddVideoFile(const DirectoryRecord& record);
    HRESULT InitFromFolder(IKdvdProgress* progress);
    HRESULT BuildWorkImage(IKdvdProgress* progress);
    void DiscardWorkImage();

    HRESULT BuildCellTable();
    std::vector<uint8_t> BuildDdpidFile(size_t vobTableSize) const;
    HRESULT BuildControlFile(std::vector<uint8_t>& file);
    HRESULT BuildDescriptorFiles(DescriptorFiles& files);

    void MarkDirectoryRecords(ByteSpan sector) const;
    uint8_t MarkVobSector(ByteSpan sector, uint32_t number, uint8_t titleSet);
    void MarkSector(ByteSpan prefixed, uint32_t number);

    HRESULT WriteTape(Tape& tape, IKdvdProgress* progress, uint32_t flags);
    HRESULT CheckFileOutput(const char* heading, const char* path) const;
    HRESULT WriteLayerFile(IQVDataSource& image, const std::string& path, IKdvdProgress* progress);

    DdpJob m_job;
    bool m_initialised = false;
    std::string m_imagePath;
    ImageLayout m_layout;
    std::vector<VideoRange> m_cells;
    uint32_t m_vobSectorCounter = 0;

    std::optional<FolderSource> m_folderSource;
    /// These two outlive their job: a host may set the next one up from that image.
    std::string m_workImagePath;
    bool m_keepWorkImage = false;

    Ref<CXFileBaseLogUtil> m_logFile;
    DltLog m_log;
};

} // namespace tessaly
