// libFuzzer on one target. It ignores options that begin with two dashes, so these are ours:
//
//     fuzzer --list
//     fuzzer --target=NAME [--seeds=FOLDER] [libFuzzer's options, folders or files]
//
// --seeds first writes the target's seeds into the folder.

#include "fuzz/fuzz_target.h"

#include <fstream>
#include <iostream>

namespace tessaly::test {
namespace {

const FuzzTarget* chosenTarget = nullptr;

std::optional<std::string_view> Option(std::span<char*> arguments, std::string_view prefix) {
    for (const std::string_view argument : arguments) {
        if (argument.starts_with(prefix))
            return argument.substr(prefix.size());
    }
    return std::nullopt;
}

void WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    size_t number = 0;
    for (const Bytes& seed : chosenTarget->seeds()) {
        std::ofstream file(folder / ("seed-" + std::to_string(++number)), std::ios::binary);
        std::ranges::copy(seed, std::ostreambuf_iterator(file));
    }
}

void Configure(std::span<char*> arguments) {
    const bool list = Option(arguments, "--list").has_value();
    for (const FuzzTarget* target : kFuzzTargets) {
        if (list)
            std::cout << target->name << '\n';
        else if (Option(arguments, "--target=") == target->name)
            chosenTarget = target;
    }
    if (!chosenTarget) {
        if (!list)
            std::cerr << "--target= must name one of the targets that --list prints\n";
        std::exit(list ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    if (const auto folder = Option(arguments, "--seeds="))
        WriteSeeds(*folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(const int* count, char*** arguments) {
    Configure({*arguments, static_cast<size_t>(*count)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    chosenTarget->check(ConstByteSpan(data, size));
    return 0;
}

} // namespace tessaly::test
