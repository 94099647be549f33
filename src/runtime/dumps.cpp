#include "runtime/dumps.h"

#include "runtime/error.h"
#include "runtime/share_log.h"
#include "tessaly/flags.h"

namespace tessaly {
namespace {

struct FlagName {
    uint32_t bit;
    const char* name;
};

#define FLAG(name)                                                                                           \
    FlagName {                                                                                               \
        name, #name                                                                                          \
    }

constexpr FlagName kDiscInfoNames[] = {
    FLAG(DISCINFO_DVDROM),
    FLAG(DISCINFO_DVDR),
    FLAG(DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE),
    FLAG(DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE),
    FLAG(DISCINFO_DVDPLUSRW),
    FLAG(DISCINFO_DVDRAM),
    FLAG(DISCINFO_DVDPLUSR),
    FLAG(DISCINFO_CDROM),
    FLAG(DISCINFO_CDR),
    FLAG(DISCINFO_CDRW),
    FLAG(DISCINFO_CDI),
    FLAG(DISCINFO_CDXA),
    FLAG(DISCINFO_HIGHSPEEDCDRW),
    FLAG(DISCINFO_ERASABLE),
    FLAG(DISCINFO_FORMATABLE),
    FLAG(DISCINFO_ISEMPTY),
    FLAG(DISCINFO_ISAPPENDABLE),
    FLAG(DISCINFO_ISWRITEPROTECTED),
    FLAG(DISCINFO_ISFORMATTED),
    FLAG(DISCINFO_ISSESSIONAPPENDABLE),
    FLAG(DISCINFO_RANDOMWRITABLE),
    FLAG(DISCINFO_IS_HW_WRITEPROTECTED),
};

constexpr FlagName kBurnParamNames[] = {
    FLAG(BURNPARAM_KEEPLASTSESSION),
    FLAG(BURNPARAM_ERASEBEFOREBURNING),
    FLAG(BURNPARAM_DONOTEJECTAFTERBURNING),
    FLAG(BURNPARAM_OPENSESSION),
    FLAG(BURNPARAM_CLOSEOPENSESSIONFIRST),
    FLAG(BURNPARAM_REFORMATDISC),
    FLAG(BURNPARAM_QUICKEJECT),
    FLAG(BURNPARAM_TESTWRITE),
    FLAG(BURNPARAM_SAVETOFILEFIRST),
    FLAG(BURNPARAM_REWINDAFTERWRITE),
    FLAG(BURNPARAM_DLT_VERIFYAFTERWRITE),
    FLAG(BURNPARAM_KEEPDISCOPEN),
    FLAG(BURNPARAM_WITHTOCREADY),
    FLAG(BURNPARAM_END_WHENFAILTOWRITECDTEXT),
};

constexpr FlagName kDevInfoNames[] = {
    FLAG(DEVINFO_TAO),        FLAG(DEVINFO_SAO),
    FLAG(DEVINFO_PACKET),     FLAG(DEVINFO_RAW),
    FLAG(DEVINFO_RAW16),      FLAG(DEVINFO_RAW96P),
    FLAG(DEVINFO_RAW96R),     FLAG(DEVINFO_SRAW16),
    FLAG(DEVINFO_SRAW96P),    FLAG(DEVINFO_SRAW96R),
    FLAG(DEVINFO_SWABAUDIO),  FLAG(DEVINFO_TRAYLOAD),
    FLAG(DEVINFO_CADDYLOAD),  FLAG(DEVINFO_NO_LOLIMIT),
    FLAG(DEVINFO_VARIREC),    FLAG(DEVINFO_AUDIOMASTER),
    FLAG(DEVINFO_FORCESPEED), FLAG(DEVINFO_DISKTATTOO),
    FLAG(DEVINFO_TESTWRITE),  FLAG(DEVINFO_BUFFERUNDERRUNFREE),
    FLAG(DEVINFO_ERASEDISC),  FLAG(DEVINFO_MMC),
    FLAG(DEVINFO_MMC2),       FLAG(DEVINFO_MMC3),
    FLAG(DEVINFO_ALLOC),
};

constexpr FlagName kRWInfoNames[] = {
    FLAG(DEVRWINFO_READ_CDROM),
    FLAG(DEVRWINFO_READ_CDR),
    FLAG(DEVRWINFO_READ_CDRW),
    FLAG(DEVRWINFO_READ_CDTEXT),
    FLAG(DEVRWINFO_READ_DVDROM),
    FLAG(DEVRWINFO_READ_DVDR),
    FLAG(DEVRWINFO_READ_DVDDASHRW),
    FLAG(DEVRWINFO_READ_DVDPLUSRW),
    FLAG(DEVRWINFO_READ_DVDPLUSR),
    FLAG(DEVRWINFO_READ_DVDRAM),
    FLAG(DEVRWINFO_READ_MOUNTRAINIER),
    FLAG(DEVRWINFO_WRITE_CDR),
    FLAG(DEVRWINFO_WRITE_CDRW),
    FLAG(DEVRWINFO_WRITE_CDTEXT),
    FLAG(DEVRWINFO_WRITE_DVDR),
    FLAG(DEVRWINFO_WRITE_DVDDASHRW),
    FLAG(DEVRWINFO_WRITE_DVDPLUSRW),
    FLAG(DEVRWINFO_WRITE_DVDPLUSR),
    FLAG(DEVRWINFO_WRITE_DVDRAM),
    FLAG(DEVRWINFO_WRITE_MOUNTRAINIER),
    FLAG(DEVRWINFO_WRITE_INCREMENTAL),
    FLAG(DEVRWINFO_WRITE_RESTRICTEDOVERWRITE),
    FLAG(DEVRWINFO_WRITE_SUPPORTWRITEPROTECTED),
};

#undef FLAG

HRESULT DumpFlags(int32_t indent, IXLogUtil2* log, const std::string& heading,
                  std::span<const FlagName> names, uint32_t word) {
    if (!log)
        return S_OK;
    log->WriteFormatted(indent, FALSE, FALSE, "%s", heading.c_str());
    for (const FlagName& flag : names) {
        if (word & flag.bit)
            log->WriteFormatted(indent + 1, FALSE, FALSE, "[%s]", flag.name);
    }
    return S_OK;
}

const char* NameOrUnknown(const char* deviceName) {
    return deviceName ? deviceName : "Unknown name";
}

std::string HexLine(ByteView bytes, size_t columns) {
    std::string digits;
    std::string characters;
    for (size_t column = 0; column < columns; ++column) {
        const bool present = bytes.Has(column, 1);
        const uint8_t byte = bytes.U8(column);
        digits += column == 0 ? "" : " ";
        digits += present ? Format("%02X", byte) : "  ";
        characters += present ? Format(" %c", byte > ' ' ? byte : '.') : "  ";
    }
    return digits + std::string(8, ' ') + characters;
}

} // namespace

HRESULT DumpDiscInfoFlags(int32_t indent, IXLogUtil2* log, uint32_t discInfo) {
    return DumpFlags(indent, log, Format("Disc information flag (0x%x):", discInfo), kDiscInfoNames,
                     discInfo);
}

HRESULT DumpBurnParamFlags(int32_t indent, IXLogUtil2* log, uint32_t burnFlags) {
    return DumpFlags(indent, log, Format("BurnParam flag (0x%x):", burnFlags), kBurnParamNames, burnFlags);
}

HRESULT DumpDeviceInfoFlags(int32_t indent, IXLogUtil2* log, const char* deviceName, uint32_t devInfo) {
    const std::string heading =
        Format("Device [%s] information flag (0x%x):", NameOrUnknown(deviceName), devInfo);
    return DumpFlags(indent, log, heading, kDevInfoNames, devInfo);
}

HRESULT DumpDeviceRWInfoFlags(int32_t indent, IXLogUtil2* log, const char* deviceName, uint32_t rwInfo) {
    const std::string heading =
        Format("Device [%s] R/W information flag (0x%x):", NameOrUnknown(deviceName), rwInfo);
    return DumpFlags(indent, log, heading, kRWInfoNames, rwInfo);
}

HRESULT HexDumpToLog(int32_t indent, IXLogUtil& log, ConstByteSpan bytes, size_t bytesPerLine) {
    for (size_t at = 0; bytesPerLine != 0 && at < bytes.size(); at += bytesPerLine) {
        const std::string line = HexLine(ByteView(bytes).Sub(at, bytesPerLine), bytesPerLine);
        RETURN_IF_FAILED(log.WriteLine(indent, line.c_str(), TRUE, FALSE));
        ShareLog.LogText("%s", line.c_str());
    }
    return S_OK;
}

} // namespace tessaly
