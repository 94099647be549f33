/*
 * Makes the benchmark's source files and wraps the Win32 calls that read and write them. A source
 * is named after its length and made only if it is missing, then flushed before its path is
 * returned. Everything lies in a folder named after the process, which is removed at the end, so
 * nothing carries over to another run.
 */
#include "scratch.h"

#include "measure.h"
#include "sim/recorder/cd_sector.h"

#include <random>
#include <winioctl.h>

namespace tessaly::bench {
namespace {

namespace fs = std::filesystem;

// Written to the file as it lies in memory, so the order and sizes of the fields are the format:
// 44 bytes without padding. A frame is 2 channels of 2 bytes, and 44100 * 4 gives the byte rate.
struct WavHeader {
    char riff[4] = {'R', 'I', 'F', 'F'};
    uint32_t riffSize;
    char format[8] = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    uint32_t formatSize = 16;
    uint16_t pcm = 1;
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
    uint32_t byteRate = 176400;
    uint16_t frameSize = 4;
    uint16_t bitsPerSample = 16;
    char data[4] = {'d', 'a', 't', 'a'};
    uint32_t dataSize;
};

void WriteNoise(const File& file, uint64_t bytes) {
    // The default seed makes the same noise each time, so runs stay comparable.
    std::mt19937_64 random;
    std::vector<uint64_t> piece(kPieceSize / sizeof(uint64_t));
    for (uint64_t done = 0; done < bytes; done += kPieceSize) {
        // Passed by reference so that the generator moves on; a copy would fill every piece with
        // the same numbers.
        std::ranges::generate(piece, std::ref(random));
        file.Write(piece.data(), static_cast<uint32_t>(std::min<uint64_t>(bytes - done, kPieceSize)));
    }
}

template <class Fill>
std::string MakeOnce(const std::string& path, Fill fill) {
    if (!fs::exists(path)) {
        // The file is a temporary, closed at the end of this statement. Settle needs that, as it
        // opens the file for writing and an open File shares only reading.
        fill(File(path, GENERIC_WRITE));
        Settle(path);
    }
    return path;
}

} // namespace

// Only GENERIC_WRITE alone replaces the file. Settle asks for reading and writing together, and so
// opens the existing file with its contents kept.
File::File(const std::string& path, DWORD access)
    : m_handle(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr,
                           access == GENERIC_WRITE ? CREATE_ALWAYS : OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr)) {
    Require(m_handle != INVALID_HANDLE_VALUE, "a scratch file cannot be opened");
}

uint32_t File::Read(void* buffer, uint32_t count) const {
    DWORD read = 0;
    return ReadFile(m_handle, buffer, count, &read, nullptr) ? read : 0;
}

void File::Write(const void* bytes, uint32_t count) const {
    DWORD written = 0;
    Require(WriteFile(m_handle, bytes, count, &written, nullptr) && written == count,
            "a scratch file cannot be written");
}

Scratch::Scratch()
    : m_folder(fs::current_path() / ("tessaly-bench-" + std::to_string(GetCurrentProcessId()))) {
    // `create_directory` gives false for a folder that is already there, so old files are never
    // taken for this run's.
    Require(fs::create_directory(m_folder), "the scratch folder of another run is in the way");
}

Scratch::~Scratch() {
    // With an error code the removal does not throw for a file system error, which a destructor
    // must not do.
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

std::string Scratch::Data(uint32_t blocks) const {
    return MakeOnce(Path(std::to_string(blocks) + ".dat"),
                    [&](const File& file) { WriteNoise(file, uint64_t{blocks} * sim::cd::kDataSize); });
}

std::string Scratch::Audio(uint32_t sectors) const {
    return MakeOnce(Path(std::to_string(sectors) + ".wav"), [&](const File& file) {
        const uint32_t size = sectors * sizeof(sim::cd::Sector);
        // The RIFF size leaves out the first 8 bytes of the file: the data plus 44 - 8 = 36.
        const uint32_t riffSize = size + sizeof(WavHeader) - offsetof(WavHeader, format);
        const WavHeader header{.riffSize = riffSize, .dataSize = size};
        file.Write(&header, sizeof header);
        WriteNoise(file, size);
    });
}

std::string Scratch::Zeros(uint32_t blocks) const {
    return MakeOnce(Path(std::to_string(blocks) + ".nul"), [&](const File& file) {
        DWORD ignored = 0;
        // The result is ignored because this only saves room: without sparse files the next step
        // still sets the length.
        DeviceIoControl(file.Handle(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        const LARGE_INTEGER end = {.QuadPart = static_cast<LONGLONG>(uint64_t{blocks} * sim::cd::kDataSize)};
        // The file's length is set by moving to the end and cutting there; no zeros are written.
        Require(SetFilePointerEx(file.Handle(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Handle()),
                "no room for a scratch file");
    });
}

void Settle(const std::string& path) {
    FlushFileBuffers(File(path, GENERIC_READ | GENERIC_WRITE).Handle());
}

} // namespace tessaly::bench
