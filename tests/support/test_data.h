#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaly::test {

using Bytes = std::vector<uint8_t>;

/// Reproducible noise, so that a shifted, repeated or swapped block cannot pass for the right one.
Bytes Noise(size_t size, uint32_t seed = 1);

/// Bytes from pairs of hexadecimal digits; blanks between pairs are ignored.
Bytes Hex(std::string_view digits);

/// Compares large buffers and names the first difference instead of printing them whole.
testing::AssertionResult SameBytes(std::span<const uint8_t> actual, std::span<const uint8_t> expected);

Bytes LoadFile(const std::filesystem::path& path);
std::string LoadText(const std::filesystem::path& path);

/// The folder of this run of the program, which its runner makes and removes however the run ends
/// (cmake/emulator); none where the program was started otherwise.
std::optional<std::string> RunFolder();

/// The run's own copy of the links to Linux devices that the build made for some tests, as Wine sees
/// them, with a trailing separator; none without a run folder.
std::optional<std::string> DeviceFolder();

/// Runs `job` on a thread of its own and returns what it returns. When it has not ended within `limit`, the
/// test fails with `what` and the program ends at once, since that thread still uses what the test owns.
template <class Job>
auto EndsWithin(std::chrono::seconds limit, const char* what, Job job, const char* file = __builtin_FILE(),
                int line = __builtin_LINE()) {
    std::packaged_task<decltype(job())()> task(std::move(job));
    auto result = task.get_future();
    std::thread thread(std::move(task));
    if (result.wait_for(limit) == std::future_status::timeout) {
        ADD_FAILURE_AT(file, line) << what << " does not end within " << limit.count() << " s";
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    thread.join();
    return result.get();
}

/// A fresh folder that is removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// The folder's path, without a trailing separator.
    std::string Path() const;
    std::string Path(std::string_view name) const;

    /// Creates the file, and the folders leading to it; returns its path.
    std::string Write(std::string_view name, std::span<const uint8_t> content) const;
    std::string Write(std::string_view name, std::string_view content) const;

private:
    std::filesystem::path m_path;
};

} // namespace tessaly::test
