#pragma once

#include "device/agent/command_layer.h"
#include "device/drive_probe.h"

namespace tessaly {

/// The agent's getters for what the last probe found. None of them asks the drive.
class AgentCachedCapabilities : public AgentCommandLayer {
public:
    BOOL CanReadDVDROM() final { return HasRw(DEVRWINFO_READ_DVDROM); }
    BOOL CanReadDVDR() final { return HasRw(DEVRWINFO_READ_DVDR); }
    BOOL CanReadDVDDashRW() final { return HasRw(DEVRWINFO_READ_DVDDASHRW); }
    BOOL CanReadDVDRAM() final { return HasRw(DEVRWINFO_READ_DVDRAM); }
    BOOL CanReadDVDPlusR() final { return HasRw(DEVRWINFO_READ_DVDPLUSR); }
    BOOL CanReadDVDPlusRW() final { return HasRw(DEVRWINFO_READ_DVDPLUSRW); }
    BOOL CanReadCDROM() final { return HasRw(DEVRWINFO_READ_CDROM); }
    BOOL CanReadCDR() final { return HasRw(DEVRWINFO_READ_CDR); }
    BOOL CanReadCDRW() final { return HasRw(DEVRWINFO_READ_CDRW); }
    BOOL CanReadCDText() final { return HasRw(DEVRWINFO_READ_CDTEXT); }
    BOOL CanReadMountRainier() final { return HasRw(DEVRWINFO_READ_MOUNTRAINIER); }
    BOOL CanWriteDVDR() final { return HasRw(DEVRWINFO_WRITE_DVDR); }
    BOOL CanWriteDVDDashRW() final { return HasRw(DEVRWINFO_WRITE_DVDDASHRW); }
    BOOL CanWriteDVDRAM() final { return HasRw(DEVRWINFO_WRITE_DVDRAM); }
    BOOL CanWriteDVDPlusR() final { return HasRw(DEVRWINFO_WRITE_DVDPLUSR); }
    BOOL CanWriteDVDPlusRW() final { return HasRw(DEVRWINFO_WRITE_DVDPLUSRW); }
    BOOL CanWriteCDR() final { return HasRw(DEVRWINFO_WRITE_CDR); }
    BOOL CanWriteCDRW() final { return HasRw(DEVRWINFO_WRITE_CDRW); }
    BOOL CanWriteCDText() final { return HasRw(DEVRWINFO_WRITE_CDTEXT); }
    BOOL CanWriteMountRainier() final { return HasRw(DEVRWINFO_WRITE_MOUNTRAINIER); }
    BOOL CanWriteIncremental() final { return HasRw(DEVRWINFO_WRITE_INCREMENTAL); }
    BOOL CanWriteRestrictedOverwrite() final { return HasRw(DEVRWINFO_WRITE_RESTRICTEDOVERWRITE); }
    BOOL HasRWInfoBit29() final { return HasRw(DEVRWINFO_WRITE_DVDPLUSR_DUALLAYER); }
    BOOL HasRWInfoBit28() final { return HasRw(DEVRWINFO_READ_DVDPLUSR_DUALLAYER); }

    BOOL SupportBufferUnderrunFree() final { return HasInfo(DEVINFO_BUFFERUNDERRUNFREE); }
    BOOL SupportTestWrite() final { return HasInfo(DEVINFO_TESTWRITE); }
    BOOL SupportNoLoLimit() final { return HasInfo(DEVINFO_NO_LOLIMIT); }
    BOOL SupportSAO() final { return HasInfo(DEVINFO_SAO); }
    BOOL SupportSAO2() final { return HasInfo(DEVINFO_SAO); }
    BOOL SupportTAO() final { return HasInfo(DEVINFO_TAO); }
    BOOL SupportPacket() final { return HasInfo(DEVINFO_PACKET); }
    BOOL SupportRaw() final { return HasInfo(DEVINFO_RAW); }
    BOOL SupportRaw16() final { return HasInfo(DEVINFO_RAW16); }
    BOOL SupportRaw96P() final { return HasInfo(DEVINFO_RAW96P); }
    BOOL SupportRaw96R() final { return HasInfo(DEVINFO_RAW96R); }
    BOOL SupportSRaw16() final { return HasInfo(DEVINFO_SRAW16); }
    BOOL SupportSRaw96P() final { return HasInfo(DEVINFO_SRAW96P); }
    BOOL SupportSRaw96R() final { return HasInfo(DEVINFO_SRAW96R); }

    BOOL CanReadBDROM() final { return HasEx(DEVEXINFO_READ_BDROM); }
    BOOL CanReadBDR() final { return HasEx(DEVEXINFO_READ_BDR); }
    BOOL CanReadBDRE() final { return HasEx(DEVEXINFO_READ_BDRE); }
    BOOL CanReadHDDVD() final { return HasEx(DEVEXINFO_READ_HDDVD); }
    BOOL CanReadHDDVDR() final { return HasEx(DEVEXINFO_READ_HDDVDR); }
    BOOL CanReadHDDVDRAM() final { return HasEx(DEVEXINFO_READ_HDDVDRAM); }
    BOOL CanReadHDDVDRW() final { return HasEx(DEVEXINFO_READ_HDDVDRW); }
    BOOL CanWriteHDDVDRW() final { return HasEx(DEVEXINFO_WRITE_HDDVDRW); }
    BOOL CanReadDVDRDualLayer() final { return HasEx(DEVEXINFO_READ_DVDR_DUALLAYER); }
    BOOL CanReadDVDPlusRWDualLayer() final { return HasEx(DEVEXINFO_READ_DVDPLUSRW_DUALLAYER); }
    BOOL CanWriteDVDPlusRWDualLayer() final { return HasEx(DEVEXINFO_WRITE_DVDPLUSRW_DUALLAYER); }

    uint32_t GetBufferSize(uint32_t* size) final {
        SetOptional(size, m_figures.bufferSize);
        return m_figures.bufferSize;
    }

protected:
    CapabilityWords m_capabilities;
    DriveFigures m_figures;

private:
    bool HasInfo(uint32_t bit) const { return m_capabilities.info & bit; }
    bool HasRw(uint32_t bit) const { return m_capabilities.rw & bit; }
    bool HasEx(uint32_t bit) const { return m_capabilities.ex & bit; }
};

} // namespace tessaly
