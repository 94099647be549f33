/*
 * Holds the write settings of a track as separate values that a caller reads and changes through
 * an interface. Each setter stores its value without a range check and touches no other, so
 * keeping a combination consistent is up to the caller: after SetFixedPacket(0) the packet size is
 * still 16 unless it was changed too.
 */
#pragma once

#include "device/mmc/write_page.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/agent.h"

#include <array>

namespace tessaly {

/// Plain values for `IQVDeviceAction::SetWriteParameters`; at first those of a mode 1 track.
class CXWriteParameter final : public HandCounted<IQVWriteParameter> {
public:
    uint8_t GetTrackMode() override { return m_trackMode; }
    uint8_t GetDataBlockType() override { return m_dataBlockType; }
    uint8_t GetBufferUnderrunFree() override { return m_bufferUnderrunFree; }
    uint32_t GetPacketSize() override { return m_packetSize; }
    uint16_t GetAudioPauseLength() override { return m_audioPauseLength; }
    // Points into this object, so it is valid only while the object lives, and writing through it
    // changes the stored subheader.
    uint8_t* GetSubHeader() override { return m_subHeader.data(); }
    uint8_t GetLinkSize() override { return m_linkSize; }
    uint8_t GetFixedPacket() override { return m_fixedPacket; }
    uint8_t GetWriteType() override { return m_writeType; }

    void SetTrackMode(uint8_t mode) override { m_trackMode = mode; }
    void SetDataBlockType(uint8_t type) override { m_dataBlockType = type; }
    void SetBufferUnderrunFree(uint8_t on) override { m_bufferUnderrunFree = on; }
    void SetPacketSize(uint32_t blocks) override { m_packetSize = blocks; }
    void SetAudioPauseLength(uint16_t blocks) override { m_audioPauseLength = blocks; }
    void SetLinkSize(uint8_t blocks) override { m_linkSize = blocks; }
    void SetFixedPacket(uint8_t on) override { m_fixedPacket = on; }
    void SetWriteType(uint8_t type) override { m_writeType = type; }

    // Copies four bytes, which the caller must supply in full; null keeps the subheader as it was.
    void SetSubHeader(const uint8_t* subHeader) override {
        if (subHeader)
            std::copy_n(subHeader, m_subHeader.size(), m_subHeader.begin());
    }

private:
    uint8_t m_writeType = kWriteTypeTao;
    uint8_t m_trackMode = kTrackModeData;
    uint8_t m_dataBlockType = kDataBlockMode1;
    uint8_t m_bufferUnderrunFree = 1;
    uint32_t m_packetSize = 16;
    std::array<uint8_t, 4> m_subHeader = {0x00, 0x00, 0x80, 0x00};
    uint16_t m_audioPauseLength = 0;
    uint8_t m_fixedPacket = 1;
    uint8_t m_linkSize = 16;
};

} // namespace tessaly
