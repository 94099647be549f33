#include "sim/recorder/commands.h"

namespace tessaly::sim::command {

void StartStopUnit(Drive& drive, Request& request) {
    constexpr uint8_t kStart = 0x01;
    constexpr uint8_t kLoadEject = 0x02;
    const bool start = request.Has(4, kStart);
    if (!request.Has(4, kLoadEject)) {
        Require(!start || drive.HasMedium(), sense::kNoMedium, "no medium");
        if (!start)
            drive.Stop();
    } else if (start) {
        drive.mediumChanged = drive.trayOpen && drive.medium;
        drive.trayOpen = false;
    } else {
        Require(!drive.locked, sense::kRemovalPrevented, "the tray is locked");
        drive.Stop();
        drive.trayOpen = true;
    }
}

void PreventAllowRemoval(Drive& drive, Request& request) {
    constexpr uint8_t kPrevent = 0x01;
    constexpr uint8_t kPersistent = 0x02;
    if (!request.Has(4, kPersistent))
        drive.locked = request.Has(4, kPrevent);
}

void GetEventStatus(Drive& drive, Request& request) {
    constexpr uint8_t kPolled = 0x01;
    constexpr uint8_t kMediaClass = 4;
    constexpr uint8_t kMediaClassBit = 1 << kMediaClass;
    constexpr uint8_t kNoEventAvailable = 0x80;
    constexpr uint8_t kTrayOpen = 0x01;
    constexpr uint8_t kMediaPresent = 0x02;
    CheckCdb(request.Has(1, kPolled), "events can only be polled");
    const bool media = request.Has(4, kMediaClassBit);
    Fields reply;
    reply.U16(0).U8(media ? kMediaClass : kNoEventAvailable).U8(kMediaClassBit);
    if (media)
        reply.U8(0).U8(BitsIf(drive.trayOpen, kTrayOpen) | BitsIf(drive.HasMedium(), kMediaPresent)).Zeros(2);
    request.Send(reply.SetLength(0, 2).Data(), request.U16(7));
}

} // namespace tessaly::sim::command
