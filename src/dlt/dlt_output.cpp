/*
 * Prepares a DVD image for mastering: it checks the parameters, reads the image's volume data and
 * notes where its video files lie. An existing image goes through Init at once. A VIDEO_TS folder
 * takes two calls: InitEx2 checks and remembers it and clears away an old work image, and
 * InitFromFolder builds the new one and then joins the same path. m_initialised is set at the very
 * end of that path, so it stays false after a failed step.
 */
#include "dlt/dlt_output.h"

#include "dlt/volume_parser.h"
#include "model/images/multi_file_source.h"
#include "runtime/component_loader.h"
#include "runtime/files.h"
#include "runtime/module.h"
#include "runtime/share_log.h"
#include "tessaly/components/dvd_engine.h"

namespace tessaly {
namespace {

using Sector = std::array<uint8_t, kDvdSectorSize>;

HRESULT ReadSector(CPriMultiFileSource& image, uint32_t number, Sector& sector) {
    RETURN_IF_FAILED(image.SeekBytes(SEEK_FROM_START, uint64_t{number} * kDvdSectorSize));
    return image.ReadAll(sector);
}

} // namespace

CXDltOutput::CXDltOutput() : m_logFile(MakeRef<CXFileBaseLogUtil>()) {
    // Logging starts only when the file is already there and opens with exactly S_OK. m_log
    // borrows the pointer, which m_logFile keeps alive.
    if (m_logFile->OpenExisting(Module().folder + "OVDLTLog.txt") == S_OK)
        m_log = DltLog(m_logFile.Get());
}

CXDltOutput::~CXDltOutput() {
    Guard([this] {
        DiscardWorkImage();
        return S_OK;
    });
}

// Leaves m_workImagePath alone, so a work image from an earlier job can still be deleted by
// DiscardWorkImage.
void CXDltOutput::ForgetJob() {
    m_initialised = false;
    m_imagePath.clear();
    m_cells.clear();
    m_folderSource.reset();
}

void CXDltOutput::DiscardWorkImage() {
    if (!m_workImagePath.empty() && !m_keepWorkImage)
        CPriMultiFileSource::DeleteFileSet(m_workImagePath.c_str());
    // Cleared even when the image is kept, so that a later call does not touch it.
    m_workImagePath.clear();
}

HRESULT CXDltOutput::Init(const char* imagePath, const DDPPARAM* param) {
    ForgetJob();
    if (!param)
        return Fail(E_INVALIDARG);
    RETURN_IF_FAILED(CheckDdpParam(*param));
    m_job = {.param = *param};
    if (RequestedSplit(*param) > DVD_LAYER0_CAPACITY)
        return Fail(E_FAIL);
    return imagePath ? Init(imagePath) : Fail(E_INVALIDARG);
}

HRESULT CXDltOutput::InitEx2(uint32_t flags, const char* videoTsFolder, const char* workFolder,
                             const DDPPARAM* param) {
    ForgetJob();
    if (!param || !videoTsFolder || !workFolder)
        return Fail(E_INVALIDARG);
    RETURN_IF_FAILED(CheckDdpParam(*param));
    const std::string workImage = JoinPath(workFolder, "IMAGE.Dat");
    if (!FolderExists(videoTsFolder) || !FolderExists(workFolder) || !PathFits(workImage.size()))
        return Fail(E_INVALIDARG);

    // Runs after the checks, so that a bad call deletes nothing, and before the new path and keep
    // flag are stored, since it goes by the old ones.
    DiscardWorkImage();
    // An image that stayed would be mastered in place of the folder.
    RETURN_IF_FAILED(CPriMultiFileSource::DeleteFileSet(workImage.c_str()));
    m_job = {.param = *param};
    m_folderSource = {flags, videoTsFolder, workFolder};
    m_workImagePath = workImage;
    m_keepWorkImage = param->keepImage != 0;
    m_log.Step("InitEx2, %s", videoTsFolder);
    return S_OK;
}

HRESULT CXDltOutput::Init(const std::string& imagePath) {
    m_initialised = false;
    CPriMultiFileSource image;
    RETURN_IF_FAILED(image.Open(IMAGEMODE_DATA, imagePath));
    m_log.Step("=========================================================");
    m_log.Write({.indent = 1, .stamped = true}, "Init, %s, %llu bytes", imagePath.c_str(), image.Size());

    // AddVideoFile appends to the lists in here, so a second run would double them.
    m_layout = {};
    RETURN_IF_FAILED(ReadVolumeInfo(imagePath));
    // Whole sectors only: 4097 bytes count as 2. The scan below needs this count to test where the
    // files end.
    RETURN_IF_FAILED(m_job.SetImageSize(image.Size() / kDvdSectorSize));
    RETURN_IF_FAILED(ScanVideoTs(image));
    m_imagePath = imagePath;
    m_initialised = true;
    return S_OK;
}

// Logs the library when MissingLibrary names one for a failed result, and passes the result
// through unchanged so that the call can stand inside RETURN_IF_FAILED.
HRESULT CXDltOutput::NoteMissingComponent(HRESULT result, const CLSID& classId) const {
    if (const char* library = FAILED(result) ? MissingLibrary(classId) : nullptr)
        m_log.Step("%s cannot be loaded, from Tessaly's folder or from its registration", library);
    return result;
}

HRESULT CXDltOutput::ReadVolumeInfo(const std::string& imagePath) {
    VolumeParser parser;
    RETURN_IF_FAILED(NoteMissingComponent(parser.Open(imagePath), CLSID_DvdParser));
    if (!parser.HoldsVideoOrAudio())
        return Fail(E_IMAGE_INVALID);
    RETURN_IF_FAILED(parser.GetRegion(m_layout.region));
    m_log.Detail("Original region code = %d", m_layout.region);
    RETURN_IF_FAILED(parser.FindManagerFile(DVDFILE_IFO, m_layout.managerIfo));
    return parser.FindManagerFile(DVDFILE_BUP, m_layout.managerBup);
}

HRESULT CXDltOutput::ScanVideoTs(CPriMultiFileSource& image) {
    Sector sector;
    // One buffer serves all reads, so what is needed from a sector is taken out before the next
    // read.
    RETURN_IF_FAILED(ReadSector(image, kVolumeDescriptorSector, sector));
    const PathTablePlace pathTable = LocatePathTable(sector);
    RETURN_IF_FAILED(ReadSector(image, pathTable.sector, sector));
    const auto directory = FindVideoTsDirectory(sector, pathTable.size);
    if (!directory)
        return Fail(E_IMAGE_INVALID);
    m_log.Detail("VIDEO_TS directory record LBA = %d", *directory);

    RETURN_IF_FAILED(ReadSector(image, *directory, sector));
    m_layout.directory = {*directory, DirectorySectorCount(sector)};
    // A directory at 300 with 2 sectors is read at 300 and 301; the first is read again here for
    // its records.
    for (uint32_t number = *directory; m_layout.directory.Contains(number); ++number) {
        RETURN_IF_FAILED(ReadSector(image, number, sector));
        for (const DirectoryRecord& record : ReadDirectorySector(sector))
            RETURN_IF_FAILED(AddVideoFile(record));
    }
    return S_OK;
}

// In an image of 1000 sectors, a video file of 10 from 990 just fits and one of 11 is refused; an
// empty file is not tested.
HRESULT CXDltOutput::AddVideoFile(const DirectoryRecord& record) {
    if (!record.IsFile())
        return S_OK;
    const SectorRange sectors = record.sectors;
    m_log.Detail("%s, %d to %d", record.name.c_str(), sectors.first, sectors.Last());
    if (!record.IsVideoObject() && !record.IsInformation())
        return S_OK;
    // An image that was cut short still has its whole directory.
    if (sectors.count != 0 && uint64_t{sectors.first} + sectors.count > m_job.imageSectors)
        return Fail(E_IMAGE_INVALID);
    auto& files = record.IsVideoObject() ? m_layout.vobs : m_layout.informationFiles;
    files.push_back({sectors, static_cast<uint8_t>(record.TitleSet())});
    return S_OK;
}

HRESULT CXDltOutput::InitFromFolder(IKdvdProgress* progress) {
    if (!m_folderSource || !FolderExists(m_folderSource->videoTs) ||
        !FolderExists(m_folderSource->workFolder))
        return Fail(E_FAIL);
    // InitEx2 removed any earlier image, so a file found here is taken as finished and not built
    // again.
    if (!FileExists(m_workImagePath)) {
        // The next attempt would take half an image for a finished one.
        ScopeExit removeRemains([this] { CPriMultiFileSource::DeleteFileSet(m_workImagePath.c_str()); });
        RETURN_IF_FAILED(BuildWorkImage(progress));
        // From here on the image is complete and stays even if Init fails.
        removeRemains.Dismiss();
    }
    return Init(m_workImagePath);
}

// `progress` may be null; the builder is then given none.
HRESULT CXDltOutput::BuildWorkImage(IKdvdProgress* progress) {
    m_log.Step("Generate ISO disc image from VIDEO_TS folder [%s]", m_workImagePath.c_str());
    ComPtr<IUdfImageBuilder> builder;
    RETURN_IF_FAILED(NoteMissingComponent(CreateComponent(CLSID_DvdEngine, builder), CLSID_DvdEngine));
    RETURN_IF_FAILED(builder->Initialize());
    ComPtr<IKdvdProgress> builderProgress;
    if (progress)
        QueryCom(progress, builderProgress);
    RETURN_IF_FAILED(builder->SetSourceFolder(m_folderSource->videoTs.c_str()));
    if (progress)
        progress->SetStage(PROGRESS_CREATING_UDF_IMAGE);
    ShareLog.LogText("Creating UDF image for DLT data\n");
    return builder->BuildImage(m_folderSource->flags, 0, m_workImagePath.c_str(), "", builderProgress.Get());
}

} // namespace tessaly
