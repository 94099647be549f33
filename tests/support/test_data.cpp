/*
 * Makes, loads and compares the bytes that tests work with, and finds or makes the folders they
 * use. RunFolder takes its answer from the environment, and DeviceFolder builds on it. A
 * TempFolder owns a new folder from construction to destruction, and both forms of Write end in
 * the one that takes text.
 */
#include "support/test_data.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tessaly::test {

namespace fs = std::filesystem;

Bytes Noise(size_t size, uint32_t seed) {
    // The standard fixes the output of mt19937, so a seed gives the same bytes with every standard
    // library.
    std::mt19937 random(seed);
    Bytes bytes(size);
    std::ranges::generate(bytes, [&] { return static_cast<uint8_t>(random()); });
    return bytes;
}

Bytes Hex(std::string_view digits) {
    std::string packed(digits);
    std::erase(packed, ' ');
    Bytes bytes;
    // An odd last digit becomes a byte of its own: "123" gives 12 03.
    for (size_t at = 0; at < packed.size(); at += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(packed.substr(at, 2), nullptr, 16)));
    return bytes;
}

testing::AssertionResult SameBytes(std::span<const uint8_t> actual, std::span<const uint8_t> expected) {
    // The walk stops at the end of the shorter range, so both iterators reach their ends only when
    // sizes and contents agree.
    const auto [left, right] = std::ranges::mismatch(actual, expected);
    if (left == actual.end() && right == expected.end())
        return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
    // When one range merely continues the other, no byte differs and the sizes say it all. The
    // unary plus prints a byte as a number, not as a character.
    if (left != actual.end() && right != expected.end())
        failure << "; byte " << left - actual.begin() << " is " << +*left << ", expected " << +*right;
    return failure;
}

Bytes LoadFile(const fs::path& path) {
    Bytes bytes(fs::file_size(path));
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

std::string LoadText(const fs::path& path) {
    const Bytes bytes = LoadFile(path);
    return {bytes.begin(), bytes.end()};
}

std::optional<std::string> RunFolder() {
    if (const char* folder = std::getenv("TESSALY_TEST_FOLDER"))
        return folder;
    return std::nullopt;
}

std::optional<std::string> DeviceFolder() {
    const std::optional<std::string> run = RunFolder();
    if (!run || !fs::is_directory(fs::path(*run) / "devices"))
        return std::nullopt;
    // Appending an empty name is what adds the trailing separator.
    return (fs::path(*run) / "devices" / "").make_preferred().string();
}

TempFolder::TempFolder() {
    auto number = std::chrono::steady_clock::now().time_since_epoch().count();
    // create_directory returns false for a folder that exists, so a name already taken is skipped
    // and never shared.
    do
        m_path = fs::temp_directory_path() / ("tessaly-" + std::to_string(number++));
    while (!fs::create_directory(m_path));
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string TempFolder::Path() const {
    return m_path.string();
}

std::string TempFolder::Path(std::string_view name) const {
    return (m_path / name).make_preferred().string();
}

std::string TempFolder::Write(std::string_view name, std::span<const uint8_t> content) const {
    return Write(name, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

std::string TempFolder::Write(std::string_view name, std::string_view content) const {
    const fs::path path = Path(name);
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    // The flush brings a late write error out here; the stream's destructor would swallow it.
    if (!file.write(content.data(), static_cast<std::streamsize>(content.size())).flush())
        throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

} // namespace tessaly::test
