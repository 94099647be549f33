// The readable dumps. An input is the number of a report, a byte for its option, and the reply.

#include "fuzz/fuzz_target.h"

#include "device/dumps/reply_lines.h"
#include "support/image_files.h"

namespace tessaly::test {
namespace {

/// A drive that has the physical format and one more structure.
StructureSource Structures(ByteView reply, uint8_t other) {
    return [=](uint8_t format, uint8_t, uint32_t) {
        return format == 0 || format == other ? reply : ByteView();
    };
}

struct Subject {
    /// Gives the seeds.
    std::string_view command;
    void (*write)(const Report& report, ByteView reply, uint8_t option);
};

template <void (*Write)(const Report&, ByteView)>
void Plain(const Report& report, ByteView reply, uint8_t) {
    Write(report, reply);
}

template <void (*Write)(const Report&, ByteView, bool)>
void Switched(const Report& report, ByteView reply, uint8_t option) {
    Write(report, reply, option != 0);
}

void Track(const Report& report, ByteView reply, uint8_t) {
    ReportTrackInformation(report, reply, "Content");
}

template <void (*Write)(const Report&, const StructureSource&)>
void Asked(const Report& report, ByteView reply, uint8_t option) {
    Write(report, Structures(reply, option));
}

// The findings name these by their place, so a new one goes to the end.
constexpr Subject kSubjects[] = {
    {"46 00 00 00 00 00 00 04 00 00", Plain<ReportFeatures>},
    {"5A 00 3F 00 00 00 00 04 00 00", Switched<ReportModePages>},
    {"AC 00 00 00 00 00 00 00 00 08 03 00", Plain<ReportWriteSpeeds>},
    {"AC 10 00 00 00 00 00 00 00 08 00 00", Plain<ReportNominalPerformance>},
    {"5C 00 00 00 00 00 00 00 0C 00", Switched<ReportBufferCapacity>},
    {"25 00 00 00 00 00 00 00 00 00", Plain<ReportCapacity>},
    {"51 00 00 00 00 00 00 01 00 00", Plain<ReportDiscInformation>},
    {"52 01 00 00 00 01 00 01 00 00", Track},
    {"43 00 00 00 00 00 00 01 00 00", Plain<ReportTocEntry>},
    {"23 00 00 00 00 00 00 01 00 00", Plain<ReportFormatCapacities>},
    {"AD 00 00 00 00 00 00 00 01 00 00 00", Asked<ReportDvdStructures>},
    {"AD 01 00 00 00 00 00 00 01 00 00 00", Asked<ReportBdStructures>},
};

/// Whatever a reply states, it can neither forge a line of the log nor flood it.
void Check(ByteView input) {
    constexpr size_t kLinesOfAnyReport = 200, kLinesPerByte = 16;
    if (input.U8(0) >= std::size(kSubjects))
        return;
    const ByteView reply = input.Sub(2);
    size_t lines = 0;
    const auto sink = [&](int32_t level, const std::string& text, bool) {
        INVARIANT(level >= 0 && level < 8 && ++lines <= kLinesOfAnyReport + kLinesPerByte * reply.Size());
        INVARIANT(std::ranges::none_of(AsBytes(text), [](uint8_t letter) { return letter < ' '; }));
    };
    kSubjects[input.U8(0)].write(Report(sink, 0), reply, input.U8(1));
}

std::vector<Bytes> Seeds() {
    std::vector<Bytes> seeds;
    for (uint8_t number = 0; number < std::size(kSubjects); ++number) {
        for (const Bytes& reply : RecorderReplies({kSubjects[number].command}))
            seeds.push_back(Joined({{number, 0}, reply}));
    }
    return seeds;
}

} // namespace

const FuzzTarget kReportsTarget = {"reports", Check, Seeds};

} // namespace tessaly::test
