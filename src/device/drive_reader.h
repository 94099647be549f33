#pragma once

#include "device/drive_guards.h"
#include "device/mmc/configuration.h"
#include "device/mmc/disc_replies.h"
#include "device/mmc/mode_pages.h"
#include "device/mmc/write_page.h"
#include "tessaly/device.h"

namespace tessaly {

/// Asks a drive questions through one 8 KiB buffer and decodes the answers. A refused command gives an
/// empty answer. A view into the buffer lasts until the next command.
class DriveReader {
public:
    static constexpr uint32_t kShortReply = 1024;

    DriveReader() = default;
    DriveReader(const DriveReader&) = delete;
    DriveReader& operator=(const DriveReader&) = delete;

    /// `drive`, a device object or an agent, must outlive the reader. E_DEVICE_INTERFACE when it finds
    /// no data area in the buffer.
    HRESULT Attach(IQVDeviceBase& drive);

    IQVDeviceBase& Drive() const { return *m_drive; }

    /// Zeroes the buffer and returns the part of it that commands may use.
    ByteSpan _pri_ClearBuffer();
    ByteView Reply() const { return m_data; }

    /// A reply whose lengths cannot be followed counts as refused, and leaves the buffer zeroed.
    BOOL _pri_ModeSense(uint8_t pageControl, uint8_t pageCode);
    /// With a `length`, the command block is built here instead of by the device object.
    BOOL _PriGetConfiguration(uint8_t requestType, Feature first, uint16_t length = 0);

    /// Reads the current values of a page.
    ByteView ModePage(uint8_t code);
    /// The buffer from the start of the page read last, for changes that `SendModePage` then sends.
    ByteSpan EditablePage();
    bool SendModePage();
    /// Lets `change` alter the fields of the write-parameters page read last, and sends it.
    template <class Change>
    bool SendWritePage(Change change) {
        WritePage fields = DecodeWritePage(EditablePage());
        change(fields);
        EncodeWritePage(fields, EditablePage());
        return SendModePage();
    }

    FeatureDescriptor ReadFeature(Feature feature);
    std::optional<DiscInformation> ReadDiscInformation();
    std::optional<TrackInformation> ReadTrack(uint32_t number);
    std::optional<FormatCapacities> ReadFormatCapacities();
    /// The address of the last recorded block.
    std::optional<int32_t> ReadCapacity();
    ByteView ReadToc(uint8_t format, bool asTime, uint8_t track = 0);
    ByteView ReadStructure(uint8_t format);
    ByteView ReadPerformance(uint8_t type, uint8_t dataType);

    /// Runs `command` on the first `length` bytes of the zeroed data area, or on as many as it has.
    template <class Command>
    ByteView Ask(uint32_t length, Command command) {
        length = std::min(length, FullLength());
        const ByteSpan reply = _pri_ClearBuffer().first(length);
        return Accepted(command(reply.data(), length)) ? ByteView(reply) : ByteView();
    }
    uint32_t FullLength() const { return static_cast<uint32_t>(m_data.size()); }

private:
    IQVDeviceBase* m_drive = nullptr;
    std::array<uint8_t, 8192> m_buffer = {};
    ByteSpan m_data;
};

} // namespace tessaly
