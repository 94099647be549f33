#pragma once

#include "model/images/multi_file_source.h"
#include "model/sources/wav_header.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/data_source.h"

#include <optional>

namespace tessaly {

/// A plain file, or a split set, as a stream of blocks.
class CXISOFileDataSource : public HandCounted<IQVDataSource, IQVDataSource2> {
public:
    /// Binds a closed source (E_FILE_OPEN). Both types are stored even when it fails.
    HRESULT SetFile(const char* path, uint32_t blockType, uint32_t subChannelType);

    HRESULT Open() override;
    HRESULT Close() override;
    /// Stops at the source's size. E_FILE_READ when the file has become shorter than that.
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    HRESULT GetSize(uint64_t* bytes) override;
    uint32_t GetBlockSize() override;
    uint32_t GetSourceKind() override { return SOURCEKIND_FILE; }
    uint32_t GetBlockType() override { return m_blockType; }
    uint32_t GetSubChannelType() override { return m_subChannelType; }

    HRESULT Clone(IQVDataSource** clone) override;

protected:
    /// The bytes of the file that the source delivers.
    struct Content {
        uint64_t offset = 0;
        uint64_t size = 0;
    };

    /// Narrows `content`, which is the whole file at first.
    virtual HRESULT FindContent(CPriMultiFileSource& /*file*/, Content& /*content*/) { return S_OK; }
    virtual Ref<CXISOFileDataSource> MakeUnbound() const { return MakeRef<CXISOFileDataSource>(); }

private:
    std::string m_path;
    Content m_content;
    uint32_t m_blockType = BLOCKTYPE_AUDIO;
    uint32_t m_subChannelType = SUBCHANNEL_NONE;
    /// Present while the source is open.
    std::optional<CPriMultiFileSource> m_file;
    uint64_t m_position = 0;
};

/// The samples of a WAV file of CD audio; SetFile refuses any other kind (E_INVALIDARG).
class CXWavDataSource final : public CXISOFileDataSource {
protected:
    HRESULT FindContent(CPriMultiFileSource& file, Content& content) override;
    Ref<CXISOFileDataSource> MakeUnbound() const override { return MakeRef<CXWavDataSource>(); }
    void* FindInterface(REFIID iid) override;

private:
    class Attributes final : public Facet<IQVAudioAttrInfo, CXWavDataSource> {
    public:
        using Facet::Facet;

        uint32_t GetSampleRate() override { return m_owner.m_header.sampleRate; }
        uint32_t GetSampleCount() override { return m_owner.m_header.sampleCount; }
        uint32_t GetChannels() override { return m_owner.m_header.channels; }
        uint32_t GetBitsPerSample() override { return m_owner.m_header.bitsPerSample; }
        uint32_t GetAudioFormat() override { return m_owner.m_header.format; }
        uint8_t GetAttributeFlag() override { return 0; }
    };

    WavHeader m_header;
    Attributes m_attributes{*this};
};

} // namespace tessaly
