/*
 * Serves a range of a disc's blocks as a data source, with a CXTrackBufferHandler doing the
 * reading. Init has to succeed first: it binds the recorder, opens it if needed and sets up the
 * reader. Open then permits Read and Seek, and Close only withdraws that permission, leaving
 * recorder and reader bound.
 */
#include "model/sources/drive_track_source.h"

#include "cdformat/block_size.h"
#include "tessaly/disc_manager.h"

namespace tessaly {
namespace {

SectorType SectorTypeOf(uint32_t blockType) {
    switch (blockType) {
    case BLOCKTYPE_AUDIO:
        return SectorType::Audio;
    case BLOCKTYPE_MODE1:
        return SectorType::Mode1;
    case BLOCKTYPE_MODE2:
        return SectorType::Mode2;
    case BLOCKTYPE_MODE2_FORM1:
        return SectorType::Form1;
    case BLOCKTYPE_MODE2_FORM2:
        return SectorType::Form2;
    // An unknown block type is not refused but read without asking for a particular sector type.
    default:
        return SectorType::Any;
    }
}

} // namespace

HRESULT CXAudioTrackSource::Init(IQVDeviceBase* recorder, const DriveRange& range, uint32_t* bytesPerRead,
                                 uint32_t options) {
    if (m_recorder || !recorder || range.trackNumber < 1)
        return Fail(E_INVALIDARG);
    m_range = range;
    m_recorder = recorder;
    // Every failure from here on unbinds the recorder, since Init refuses a source that has one
    // and could not be tried again. The opened drive goes first, while m_recorder still holds its
    // reference.
    ScopeExit undo([this] {
        m_opened.reset();
        m_recorder = {};
    });
    RETURN_IF_FAILED(m_opened.emplace(*recorder).OpenIfClosed());

    const uint8_t fields = (options & OPENOPTION_USER_DATA) ? kReadUserData : kReadWholeSector;
    const auto reader = MakeRef<CXTrackBufferHandler>();
    RETURN_IF_FAILED(reader->Init(recorder, range.start, range.end, SectorTypeOf(range.blockType), fields,
                                  bytesPerRead, range.runOut));
    // Replaces the default reader only once the new one is set up, so m_reader is never a
    // half-initialised one.
    m_reader = reader;
    undo.Dismiss();
    return S_OK;
}

HRESULT CXAudioTrackSource::Open() {
    if (m_open)
        return Fail(E_INVALID_STATE);
    if (!m_recorder)
        return Fail(E_DEVICE_BUSY);
    RETURN_IF_FAILED(Drive().Attach(m_recorder.Get()));
    // Close leaves the reader where it was, so a reopened source has to be rewound here.
    m_reader->Rewind();
    m_open = true;
    return S_OK;
}

HRESULT CXAudioTrackSource::Close() {
    m_open = false;
    return S_OK;
}

HRESULT CXAudioTrackSource::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    // Cleared before the state is tested, so a closed source reports 0 bytes.
    SetOptional(read, 0);
    const HRESULT result = m_open ? m_reader->Read(buffer, count, read) : E_INVALID_STATE;
    // The caller sees E_READ_FAILED for every failure; the actual cause goes to Record. Seek
    // returns the cause itself.
    return FAILED(Record(result)) ? E_READ_FAILED : S_OK;
}

HRESULT CXAudioTrackSource::Seek(uint32_t origin, uint64_t offset) {
    return Record(m_open ? m_reader->Seek(origin, offset) : E_INVALID_STATE);
}

uint32_t CXAudioTrackSource::GetBlockSize() {
    // Before Init there is no range to ask about, so the raw sector size stands in.
    return m_recorder ? m_reader->GetBlockSize() : kRawSectorSize;
}

HRESULT CXAudioTrackSource::GetFirstBuffer(uint32_t first, uint8_t** buffer, uint32_t* bytesPerRead,
                                           uint32_t* read) {
    // Unlike Read and Seek, this call and the three below do not ask m_open, and they return the
    // reader's result without recording it.
    return m_reader->GetFirstBuffer(first, buffer, bytesPerRead, read);
}

HRESULT CXAudioTrackSource::GetBufferAt(uint32_t block, uint8_t** buffer, uint32_t* read) {
    return m_reader->GetBufferAt(block, buffer, read);
}

HRESULT CXAudioTrackSource::ReadFirst(uint32_t first, uint8_t* buffer, uint32_t* bytesPerRead,
                                      uint32_t* read) {
    return m_reader->ReadFirst(first, buffer, bytesPerRead, read);
}

HRESULT CXAudioTrackSource::ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) {
    return m_reader->ReadAt(block, buffer, read);
}

} // namespace tessaly
