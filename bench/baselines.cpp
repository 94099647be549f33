/*
 * Does raw file work whose time the measured jobs are compared with. One path hands pieces from a
 * reading thread to the calling thread through a shared ring, where two semaphores decide who may
 * touch a slot. The other moves a file through a single buffer, with or without a flush at the
 * end.
 */
#include "baselines.h"

#include "measure.h"
#include "scratch.h"

#include <thread>

namespace tessaly::bench {
namespace {

constexpr LONG kRingSize = 128;

class Semaphore {
public:
    explicit Semaphore(LONG count) : m_handle(CreateSemaphoreA(nullptr, count, kRingSize, nullptr)) {
        Require(m_handle, "no semaphore");
    }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    ~Semaphore() { CloseHandle(m_handle); }

    void Take() const { WaitForSingleObject(m_handle, INFINITE); }
    void Give() const { ReleaseSemaphore(m_handle, 1, nullptr); }

private:
    HANDLE m_handle;
};

struct Piece {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kPieceSize);
    uint32_t size = 0;
};

} // namespace

void PassBetweenThreads(const std::string& path) {
    const File file(path, GENERIC_READ);
    const Semaphore free(kRingSize);
    const Semaphore full(0);
    std::vector<Piece> ring(kRingSize);

    // Declared last, so that the thread is joined before the ring and the semaphores it uses are
    // destroyed.
    const std::jthread reader([&] {
        // The size of 1 only lets the loop start. The empty read at the end is handed over too,
        // since it is what stops the taking loop.
        for (size_t index = 0, size = 1; size != 0; ++index) {
            free.Take();
            Piece& piece = ring[index % kRingSize];
            size = piece.size = file.Read(piece.bytes.data(), kPieceSize);
            full.Give();
        }
    });
    uint64_t total = 0;
    for (size_t index = 0, size = 1; size != 0; ++index) {
        full.Take();
        // Copied before the slot is given back, because the reader may overwrite it from then on.
        size = ring[index % kRingSize].size;
        total += size;
        free.Give();
    }
    // A failed read also gives 0 and ends both loops, so only the total tells it from the real
    // end.
    Require(total == std::filesystem::file_size(path), "the bare loop did not read the whole file");
}

namespace {

void Copy(const File& source, const File& target) {
    Piece piece;
    while ((piece.size = source.Read(piece.bytes.data(), kPieceSize)) != 0)
        target.Write(piece.bytes.data(), piece.size);
}

} // namespace

void CopyPlainly(const std::string& from, const std::string& to) {
    Copy(File(from, GENERIC_READ), File(to, GENERIC_WRITE));
}

void CopyAndFlush(const std::string& from, const std::string& to) {
    const File target(to, GENERIC_WRITE);
    Copy(File(from, GENERIC_READ), target);
    Require(FlushFileBuffers(target.Handle()), "the copy cannot be flushed");
}

} // namespace tessaly::bench
