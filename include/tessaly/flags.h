#pragma once

// The flag words that travel between the host, the agent, the engines and the disc managers.

#include <stdint.h>

// DISCINFO: which disc is in the drive, and in what state. 0 means no disc, or a BD or HD DVD.
inline constexpr uint32_t DISCINFO_DVDROM = 0x00000001;
inline constexpr uint32_t DISCINFO_DVDR = 0x00000002;
inline constexpr uint32_t DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE = 0x00000004;
inline constexpr uint32_t DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE = 0x00000008;
inline constexpr uint32_t DISCINFO_DVDPLUSRW = 0x00000010;
inline constexpr uint32_t DISCINFO_DVDRAM = 0x00000020;
inline constexpr uint32_t DISCINFO_DVDPLUSR = 0x00000040;
inline constexpr uint32_t DISCINFO_CDROM = 0x00000100; ///< pressed CD
inline constexpr uint32_t DISCINFO_CDR = 0x00000200;
inline constexpr uint32_t DISCINFO_CDRW = 0x00000400;
inline constexpr uint32_t DISCINFO_CDI = 0x00000800;
inline constexpr uint32_t DISCINFO_CDXA = 0x00001000;
inline constexpr uint32_t DISCINFO_HIGHSPEEDCDRW = 0x00002000;
inline constexpr uint32_t DISCINFO_ERASABLE = 0x00010000;
inline constexpr uint32_t DISCINFO_FORMATABLE = 0x00020000;
inline constexpr uint32_t DISCINFO_ISEMPTY = 0x00040000;      ///< blank
inline constexpr uint32_t DISCINFO_ISAPPENDABLE = 0x00080000; ///< a session can be added
inline constexpr uint32_t DISCINFO_ISWRITEPROTECTED = 0x00100000;
inline constexpr uint32_t DISCINFO_ISFORMATTED = 0x00200000;
inline constexpr uint32_t DISCINFO_ISSESSIONAPPENDABLE = 0x00400000; ///< the last session is still open
inline constexpr uint32_t DISCINFO_RANDOMWRITABLE = 0x01000000;
inline constexpr uint32_t DISCINFO_IS_HW_WRITEPROTECTED = 0x04000000;
inline constexpr uint32_t DISCINFO_DUALLAYER = 0x08000000;
inline constexpr uint32_t DISCINFO_LAYERJUMP = 0x10000000;
inline constexpr uint32_t DISCINFO_ANY_DVD = 0x0000007F;
inline constexpr uint32_t DISCINFO_ANY_CD = 0x00000700;

// DISCEXINFO: the second disc word, for BD and HD DVD.
inline constexpr uint32_t DISCEXINFO_BDRE = 0x00000001;
inline constexpr uint32_t DISCEXINFO_BDR = 0x00000002;
inline constexpr uint32_t DISCEXINFO_BDROM = 0x00000004;
inline constexpr uint32_t DISCEXINFO_HDDVDROM = 0x00000008;
inline constexpr uint32_t DISCEXINFO_HDDVDRW = 0x00000010;
inline constexpr uint32_t DISCEXINFO_HDDVDR = 0x00000020;
inline constexpr uint32_t DISCEXINFO_HDDVDRAM = 0x00000040;
inline constexpr uint32_t DISCEXINFO_HYBRID = 0x00000200;
inline constexpr uint32_t DISCEXINFO_BDRE_SPARE = 0x00000400;
inline constexpr uint32_t DISCEXINFO_BD_THREE_LAYERS = 0x00000800;
inline constexpr uint32_t DISCEXINFO_BD_FOUR_LAYERS = 0x00001000;
inline constexpr uint32_t DISCEXINFO_HDDVD_DUALLAYER = 0x08000000;
inline constexpr uint32_t DISCEXINFO_ANY_BD = 0x00000007;
inline constexpr uint32_t DISCEXINFO_ANY_HDDVD = 0x00000078;

// The media class that comes with the disc words.
inline constexpr uint32_t MEDIACLASS_CD = 1; ///< also when there is no disc
inline constexpr uint32_t MEDIACLASS_DVD = 16;
inline constexpr uint32_t MEDIACLASS_BLUE = 32; ///< BD and HD DVD

// BURNPARAM: what the host asks of a burn.
inline constexpr uint32_t BURNPARAM_KEEPLASTSESSION = 0x00000001;
inline constexpr uint32_t BURNPARAM_ERASEBEFOREBURNING = 0x00000002;
inline constexpr uint32_t BURNPARAM_DONOTEJECTAFTERBURNING = 0x00000004;
inline constexpr uint32_t BURNPARAM_OPENSESSION = 0x00000008; ///< leave the session open
inline constexpr uint32_t BURNPARAM_CLOSEOPENSESSIONFIRST = 0x00000010;
inline constexpr uint32_t BURNPARAM_REFORMATDISC = 0x00000020;
inline constexpr uint32_t BURNPARAM_QUICKEJECT = 0x00000040;
inline constexpr uint32_t BURNPARAM_TESTWRITE = 0x00000080; ///< simulate; the medium stays as it was
inline constexpr uint32_t BURNPARAM_SAVETOFILEFIRST = 0x00000100;
inline constexpr uint32_t BURNPARAM_REWINDAFTERWRITE = 0x00000200;
inline constexpr uint32_t BURNPARAM_DLT_VERIFYAFTERWRITE = 0x00000400;
inline constexpr uint32_t BURNPARAM_KEEPDISCOPEN = 0x00000800; ///< allow a further session
inline constexpr uint32_t BURNPARAM_WITHTOCREADY = 0x00001000;
inline constexpr uint32_t BURNPARAM_END_WHENFAILTOWRITECDTEXT = 0x00002000;
inline constexpr uint32_t BURNPARAM_FORMATQUICK = 0x00004000;
inline constexpr uint32_t BURNPARAM_FORMATFULL = 0x00008000;

// BURNOPTION: the agent's option word; both are set on a new agent.
inline constexpr uint32_t BURNOPTION_FAIL_ON_FLUSH = 0x2;  ///< a refused final flush fails the burn
inline constexpr uint32_t BURNOPTION_FAIL_ON_CDTEXT = 0x4; ///< a refused CD-Text lead-in fails the burn

// DEVINFO: what a recorder can do.
inline constexpr uint32_t DEVINFO_TAO = 0x00000001; ///< track-at-once
inline constexpr uint32_t DEVINFO_SAO = 0x00000002; ///< session-at-once
inline constexpr uint32_t DEVINFO_PACKET = 0x00000004;
inline constexpr uint32_t DEVINFO_RAW = 0x00000008;
inline constexpr uint32_t DEVINFO_RAW16 = 0x00000010;     ///< raw, with 16-byte P-Q
inline constexpr uint32_t DEVINFO_RAW96P = 0x00000020;    ///< raw, with packed P-W
inline constexpr uint32_t DEVINFO_RAW96R = 0x00000040;    ///< raw, with raw P-W
inline constexpr uint32_t DEVINFO_SRAW16 = 0x00000100;    ///< session-at-once, with 16-byte P-Q
inline constexpr uint32_t DEVINFO_SRAW96P = 0x00000200;   ///< session-at-once, with packed P-W
inline constexpr uint32_t DEVINFO_SRAW96R = 0x00000400;   ///< session-at-once, with raw P-W
inline constexpr uint32_t DEVINFO_SWABAUDIO = 0x00001000; ///< wants audio samples byte-swapped
inline constexpr uint32_t DEVINFO_TRAYLOAD = 0x00002000;
inline constexpr uint32_t DEVINFO_CADDYLOAD = 0x00004000;
inline constexpr uint32_t DEVINFO_NO_LOLIMIT = 0x00010000;
inline constexpr uint32_t DEVINFO_VARIREC = 0x00100000;
inline constexpr uint32_t DEVINFO_AUDIOMASTER = 0x00200000;
inline constexpr uint32_t DEVINFO_FORCESPEED = 0x00400000;
inline constexpr uint32_t DEVINFO_DISKTATTOO = 0x00800000;
inline constexpr uint32_t DEVINFO_TESTWRITE = 0x01000000;
inline constexpr uint32_t DEVINFO_BUFFERUNDERRUNFREE = 0x02000000;
inline constexpr uint32_t DEVINFO_ERASEDISC = 0x04000000;
inline constexpr uint32_t DEVINFO_MMC = 0x10000000;
inline constexpr uint32_t DEVINFO_MMC2 = 0x20000000;
inline constexpr uint32_t DEVINFO_MMC3 = 0x40000000;
inline constexpr uint32_t DEVINFO_ALLOC = 0x80000000;

// DEVRWINFO: which media a recorder reads and writes.
inline constexpr uint32_t DEVRWINFO_READ_CDROM = 0x00000001;
inline constexpr uint32_t DEVRWINFO_READ_CDR = 0x00000002;
inline constexpr uint32_t DEVRWINFO_READ_CDRW = 0x00000004;
inline constexpr uint32_t DEVRWINFO_READ_CDTEXT = 0x00000008;
inline constexpr uint32_t DEVRWINFO_READ_DVDROM = 0x00000010;
inline constexpr uint32_t DEVRWINFO_READ_DVDR = 0x00000020;
inline constexpr uint32_t DEVRWINFO_READ_DVDDASHRW = 0x00000040;
inline constexpr uint32_t DEVRWINFO_READ_DVDPLUSRW = 0x00000080;
inline constexpr uint32_t DEVRWINFO_READ_DVDPLUSR = 0x00000100;
inline constexpr uint32_t DEVRWINFO_READ_DVDRAM = 0x00000200;
inline constexpr uint32_t DEVRWINFO_READ_MOUNTRAINIER = 0x00000400;
inline constexpr uint32_t DEVRWINFO_WRITE_CDR = 0x00010000;
inline constexpr uint32_t DEVRWINFO_WRITE_CDRW = 0x00020000;
inline constexpr uint32_t DEVRWINFO_WRITE_CDTEXT = 0x00040000;
inline constexpr uint32_t DEVRWINFO_WRITE_DVDR = 0x00080000;
inline constexpr uint32_t DEVRWINFO_WRITE_DVDDASHRW = 0x00100000;
inline constexpr uint32_t DEVRWINFO_WRITE_DVDPLUSRW = 0x00200000;
inline constexpr uint32_t DEVRWINFO_WRITE_DVDPLUSR = 0x00400000;
inline constexpr uint32_t DEVRWINFO_WRITE_DVDRAM = 0x00800000;
inline constexpr uint32_t DEVRWINFO_WRITE_MOUNTRAINIER = 0x01000000;
inline constexpr uint32_t DEVRWINFO_WRITE_INCREMENTAL = 0x02000000;
inline constexpr uint32_t DEVRWINFO_WRITE_RESTRICTEDOVERWRITE = 0x04000000;
inline constexpr uint32_t DEVRWINFO_WRITE_SUPPORTWRITEPROTECTED = 0x08000000;
inline constexpr uint32_t DEVRWINFO_WRITE_DVDR_DUALLAYER = 0x00000800;
inline constexpr uint32_t DEVRWINFO_READ_DVDPLUSR_DUALLAYER = 0x10000000;
inline constexpr uint32_t DEVRWINFO_WRITE_DVDPLUSR_DUALLAYER = 0x20000000;
inline constexpr uint32_t DEVRWINFO_QUIRK_BIT30 = 0x40000000; ///< only the quirk table sets it
inline constexpr uint32_t DEVRWINFO_WRITE_LAYERJUMP = 0x80000000;

// DEVEXINFO: the same for BD, HD DVD and the later dual-layer DVDs.
inline constexpr uint32_t DEVEXINFO_READ_BDRE = 0x00000001;
inline constexpr uint32_t DEVEXINFO_WRITE_BDRE = 0x00000002;
inline constexpr uint32_t DEVEXINFO_BDR_PSEUDO_OVERWRITE = 0x00000004;
inline constexpr uint32_t DEVEXINFO_WRITE_BDR = 0x00000008;
inline constexpr uint32_t DEVEXINFO_READ_BDROM = 0x00000010;
inline constexpr uint32_t DEVEXINFO_READ_BDR = 0x00000020;
inline constexpr uint32_t DEVEXINFO_READ_HDDVD = 0x00000040;
inline constexpr uint32_t DEVEXINFO_READ_HDDVDR = 0x00000080;
inline constexpr uint32_t DEVEXINFO_READ_HDDVDRAM = 0x00000100;
inline constexpr uint32_t DEVEXINFO_WRITE_HDDVDR = 0x00000200;
inline constexpr uint32_t DEVEXINFO_WRITE_HDDVDRAM = 0x00000400;
inline constexpr uint32_t DEVEXINFO_READ_DVDR_DUALLAYER = 0x00000800;
inline constexpr uint32_t DEVEXINFO_READ_HDDVDRW = 0x00001000;
inline constexpr uint32_t DEVEXINFO_READ_DVDPLUSRW_DUALLAYER = 0x00002000;
inline constexpr uint32_t DEVEXINFO_WRITE_DVDPLUSRW_DUALLAYER = 0x00004000;
inline constexpr uint32_t DEVEXINFO_WRITE_HDDVDRW = 0x00008000;
inline constexpr uint32_t DEVEXINFO_READ_HDDVDR_DUALLAYER = 0x00010000;
inline constexpr uint32_t DEVEXINFO_WRITE_HDDVDR_DUALLAYER = 0x00020000;
inline constexpr uint32_t DEVEXINFO_READ_HDDVDRW_DUALLAYER = 0x00040000;
inline constexpr uint32_t DEVEXINFO_WRITE_HDDVDRW_DUALLAYER = 0x00080000;
inline constexpr uint32_t DEVEXINFO_READ_DVDDASHRW_DUALLAYER = 0x00100000;
inline constexpr uint32_t DEVEXINFO_WRITE_DVDDASHRW_DUALLAYER = 0x00200000;
inline constexpr uint32_t DEVEXINFO_HYBRID = 0x00400000;
