/*
 * The command line of the example: it finds a table row by command name and number of files, opens
 * the drive and runs the row's job. The same table prints the usage text, so the two cannot list
 * different commands. Jobs report failure by exception, which becomes exit code 1; arguments that
 * fit no row give the usage and code 2.
 */
#include "commands.h"
#include "engine.h"
#include "tessaly/host/pass_through.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using Files = std::span<const std::string>;

// The whole text must be one decimal number that fits a byte. "2" gives 2; "256" is out of range,
// "1x" leaves a rest, and "-1" and an empty text hold no number, so these throw.
std::optional<uint8_t> Region(const std::string& text) {
    uint8_t region = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), region);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("a region mask is a number from 0 to 255, not " + text);
    return region;
}

struct Command {
    const char* name;
    const char* usage;
    size_t fewestFiles;
    size_t mostFiles;
    // A plain function pointer, so the table's lambdas must not capture anything.
    void (*run)(IQVDeviceBase* drive, Files files);
};

// The file limits also protect the lambdas, which index `files` without checking: a row that uses
// files[0] needs a minimum of 1. The 99 is the most tracks a CD can have.
constexpr Command kCommands[] = {
    {"info", "             describe the drive and its disc", 0, 0,
     [](IQVDeviceBase* drive, Files) { example::PrintInfo(drive); }},
    {"audio", "FILE.wav...  record an audio CD", 1, 99,
     [](IQVDeviceBase* drive, Files files) { example::BurnAudio(drive, files); }},
    {"burn", "IMAGE        record an .iso, .ixb or .ixa image", 1, 1,
     [](IQVDeviceBase* drive, Files files) { example::BurnImage(drive, files[0]); }},
    {"read", "OUT.ixb      write an image of the disc", 1, 1,
     [](IQVDeviceBase* drive, Files files) { example::ReadImage(drive, files[0]); }},
    {"ddp",
     "DVD.iso [N]  write a DVD-Video or DVD-Audio image to tape as a DDP master, and verify\n"
     "                                   it; N is its region mask. Needs titlescope.dll beside Tessaly.dll",
     1, 2,
     [](IQVDeviceBase* drive, Files files) {
         // Without a second file argument the region stays unset, and WriteMaster takes it from
         // the image.
         example::WriteMaster(drive, files[0], files.size() > 1 ? Region(files[1]) : std::nullopt);
     }},
};

/// False when the arguments name no command.
bool Run(Files arguments) {
#ifdef WITH_DEMO
    if (arguments.empty()) {
        example::RunDemo();
        return true;
    }
#endif
    // Three arguments are the switch, the drive and the command, so the accesses below and
    // `subspan(3)` stay in range; with exactly three, `files` is empty.
    if (arguments.size() < 3 || arguments[0] != "--drive")
        return false;
    const std::string& drive = arguments[1];
    const Files files = arguments.subspan(3);
    for (const Command& command : kCommands) {
        // A known command with a wrong number of files is passed over too, so it ends in the usage
        // text before a drive is opened.
        if (arguments[2] == command.name && files.size() >= command.fewestFiles &&
            files.size() <= command.mostFiles) {
            // The temporary agent lives until the job returns. A job that throws skips "Done.".
            command.run(example::CreateAgent(tessaly::host::CreatePassThrough(drive), drive).Get(), files);
            std::puts("Done.");
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    try {
        // The temporary vector lasts for the whole call, so the span that Run receives stays
        // valid.
        if (Run(std::vector<std::string>(argv + 1, argv + argc)))
            return 0;
    } catch (const std::exception& failure) {
        // Pushes out buffered progress text first, so the error message appears after it.
        std::fflush(stdout);
        std::fprintf(stderr, "tessaly-example: %s\n", failure.what());
        return 1;
    }
    std::fputs("usage:\n", stderr);
#ifdef WITH_DEMO
    std::fputs("  tessaly-example                               burn and copy on simulated drives\n", stderr);
#endif
    for (const Command& command : kCommands)
        std::fprintf(stderr, "  tessaly-example --drive X: %-5s %s\n", command.name, command.usage);
    return 2;
}
