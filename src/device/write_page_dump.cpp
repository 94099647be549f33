/*
 * Turns the fields of a write parameters page into readable log lines. The small functions pick a
 * text for a coded field and return string literals, so nothing has to be freed, and the exported
 * function writes the lines in a fixed order through one lambda that feeds two logs. The page is
 * only read.
 */
#include "device/write_page_dump.h"

#include "runtime/share_log.h"

namespace tessaly {
namespace {

// The bound check comes before the lookup: 3 gives the last text, 4 and above the reserved one.
const char* WriteTypeText(uint8_t writeType) {
    constexpr const char* kTexts[] = {"Write Type Field: Packet/Incremental",
                                      "Write Type Field: Track-at-Once", "Write Type Field: Session-at-Once",
                                      "Write Type Field: Raw"};
    return writeType < std::size(kTexts) ? kTexts[writeType] : "Write Type Field: Reserved";
}

// The remainder keeps the index inside the four texts; a value of 5 would read as 1.
const char* MultiSessionText(uint8_t multiSession) {
    constexpr const char* kTexts[] = {"Multi-session: No B0 pointer, Next session is not allowed",
                                      "Multi-session: Next session is not allowed.",
                                      "multi-session: Reserved",
                                      "Next session allowed. B0 pointer = next possible program area."};
    return kTexts[multiSession % std::size(kTexts)];
}

const char* SessionFormatText(uint8_t sessionFormat) {
    switch (sessionFormat) {
    case 0x00:
        return "Session format codes: CD-DA or CD-ROM or other data disc";
    case 0x10:
        return "Session format codes: CD-I disc";
    case 0x20:
        return "Session format codes: CD-ROM XA disc, DDCD disc";
    default:
        return "Session format codes: reserved";
    }
}

const char* OnOrOff(bool on) {
    return on ? "ON" : "OFF";
}

} // namespace

void _pri_DumpWriteParameterPage(int32_t indent, IXLogUtil2* log, const WritePage& page) {
    if (!log)
        return;
    // The text goes through a %s in the shared log, so a percent sign in it is not taken for a
    // format.
    const auto write = [log](int32_t depth, const std::string& text, bool numbered = true) {
        log->WriteLine(depth, text.c_str(), numbered, FALSE);
        ShareLog.LogText("%s\n", text.c_str());
    };
    write(indent, "======== Preparing WriteParameter page =========", false);
    write(indent + 1, WriteTypeText(page.writeType));
    write(indent + 1, MultiSessionText(page.multiSession));
    write(indent + 1, DumpControlBits(page.trackMode));
    write(indent + 1, DescribeBlockType(page.dataBlockType));
    write(indent + 1, SessionFormatText(page.sessionFormat));
    write(indent, Format("Test Write: %s", OnOrOff(page.testWrite)));
    write(indent, Format("Buffer underrun free: %s", OnOrOff(page.bufferUnderrunFree)));
    write(0, Format("Fixed packet: %s", OnOrOff(page.fixedPacket)));
    write(indent, Format("Packet size: %d", page.packetSize));
    // The flag only changes this line; the size below is written either way.
    write(indent, Format("Link-Size: %s", page.linkSizeValid ? "Available" : "Not available"));
    write(indent, Format("Link-Size: %d", page.linkSize));
    log->WriteLine(indent, "===============================================", FALSE, FALSE);
}

} // namespace tessaly
