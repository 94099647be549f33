/*
 * Formats messages and hands them to the log, if there is one. The variadic functions differ only
 * in the style they pass on and meet in WriteV, which checks for a missing log on their behalf.
 */
#include "dlt/dlt_log.h"

#include "runtime/dumps.h"

namespace tessaly {

// Without a log the arguments are not even formatted. The finished text is passed through %s, so a
// percent sign in a path is not read as a format again. The list is used up by the call; the
// caller may only end it afterwards.
void DltLog::WriteV(const Style& style, const char* format, va_list arguments) const {
    if (m_log)
        m_log->WriteFormatted(style.indent, style.numbered, style.stamped, "%s",
                              FormatV(format, arguments).c_str());
}

void DltLog::Write(const Style& style, const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    WriteV(style, format, arguments);
    va_end(arguments);
}

void DltLog::Step(const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    WriteV({.stamped = true}, format, arguments);
    va_end(arguments);
}

void DltLog::Detail(const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    WriteV({.indent = 1}, format, arguments);
    va_end(arguments);
}

void DltLog::Dump(ConstByteSpan bytes, int32_t indent) const {
    if (m_log)
        HexDumpToLog(indent, *m_log, bytes);
}

// Shows the block as it is at the time of the call: the scrambling and density values can still
// change when the image size is set and the control sector is built. The three texts are printed
// up to their terminator, which CheckDdpParam makes sure of.
void DltLog::Dump(const DDPPARAM& param) const {
    Detail("Side No = %d", param.sideCount);
    Detail("Current side = %d", param.currentSide);
    Detail("Layer no = %d", param.layerCount);
    Detail("Current layer = %d", param.currentLayer);
    Detail("Track path = %s", param.trackPath == DDP_OPPOSITE_TRACK_PATH ? "Opposite" : "Parallel");
    Detail("Disc diameter = %s", param.discDiameter == 12 ? "12cm" : "8cm");
    Detail("SSCRST = %d", param.sscrst);
    Detail("SSCRMD = %d", param.sscrmd);
    Detail("Main_SSM = %d", param.mainSsm);
    Detail("Main_SCR = %d", param.mainScr);
    Detail("StartLBA = %d", param.startLba);
    Detail("Owner = %s", param.owner);
    Detail("Set ID = %s", param.setId);
    Detail("Vol Serial = %s", param.volumeSerial);
    Detail("Book Type = %d", param.bookType);
    Detail("Version = %d", param.version);
    Detail("Readout rate = %d", param.readoutRate);
    Detail("Burst exist = %d", param.burstExists);
    Detail("Linear density = %d", param.linearDensity);
    Detail("Track density = %d", param.trackDensity);
    Detail("DVD9 split point = %d", param.dvd9SplitPoint);
    Detail("DVD10 split point = %d", param.dvd10SplitPoint);
    Detail("Header version = %d", param.headerVersion);
    Detail("Need CSS = %d", param.needCss);
    Detail("Auto cell boundary align = %d", param.autoCellBoundaryAlign);
    Detail("Max disc size (blocks) = %d", param.maxDiscSize);
}

} // namespace tessaly
