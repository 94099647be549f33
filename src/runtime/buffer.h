#pragma once

#include "runtime/bytes.h"
#include "runtime/handle.h"

namespace tessaly {

struct HeapMemory {
    static uint8_t* Take(uint32_t size) { return static_cast<uint8_t*>(std::calloc(size, 1)); }
    static void Give(uint8_t* block) { std::free(block); }
};

struct PageMemory {
    static uint8_t* Take(uint32_t size) {
        return static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    }
    static void Give(uint8_t* block) { VirtualFree(block, 0, MEM_RELEASE); }
};

/// An owned block of bytes that reports a lack of memory as a result. New bytes are zero.
template <class Memory>
class Buffer {
public:
    /// Makes the block `size` zeros; empty after a failure.
    HRESULT Reserve(uint32_t size) {
        if (size == m_size) {
            std::ranges::fill(Span(), 0);
            return S_OK;
        }
        Free();
        return Resize(size);
    }

    /// Keeps the content; unchanged after a failure.
    HRESULT Resize(uint32_t size) {
        Block block(size != 0 ? Memory::Take(size) : nullptr);
        if (size != 0 && !block)
            return E_OUTOFMEMORY;
        std::copy_n(m_block.get(), std::min(size, m_size), block.get());
        m_block = std::move(block);
        m_size = size;
        return S_OK;
    }

    /// Makes room for `size` bytes, and a fifth more when that takes a new block.
    HRESULT Grow(uint32_t size) {
        const uint64_t generous = std::min<uint64_t>(uint64_t{size} + size / 5, UINT32_MAX);
        return size <= m_size ? S_OK : Resize(static_cast<uint32_t>(generous));
    }

    void Free() {
        m_block.reset();
        m_size = 0;
    }

    ByteSpan Span() const { return {m_block.get(), m_size}; }

private:
    using Block = Owned<uint8_t*, Memory::Give>;

    Block m_block;
    uint32_t m_size = 0;
};

using CXBuffer = Buffer<HeapMemory>;
/// Starts on a page boundary.
using CXPageBuffer = Buffer<PageMemory>;

} // namespace tessaly
