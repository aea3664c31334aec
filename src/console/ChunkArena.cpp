#include "console/ChunkArena.h"

#include "console/LargeMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <system_error>

namespace {

// Makes the kernel give `memory` its pages now. Touching one byte of each
// page does the same where the kernel cannot be asked.
void populate(char *memory, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (madvise(memory, bytes, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    for (std::size_t offset = 0; offset < bytes; offset += LargeMemory::PageBytes)
        static_cast<volatile char *>(memory)[offset] = 0;
}

} // namespace

ChunkArena::~ChunkArena()
{
    clear();
}

void ChunkArena::clear()
{
    dropAhead();
    for (const Chunk &chunk : m_chunks)
        LargeMemory::unmap(chunk.memory, chunk.bytes);
    m_chunks.clear();
    m_next = m_end = nullptr;
    m_nextChunkBytes = FirstChunkBytes;
    m_reserved = 0;
}

char *ChunkArena::addChunk(std::size_t bytes)
{
    m_chunks.reserve(m_chunks.size() + 1);
    char *memory = static_cast<char *>(LargeMemory::map(bytes));
    m_chunks.push_back(Chunk{memory, bytes});
    m_reserved += bytes;
    return memory;
}

void ChunkArena::prepareAhead()
{
    try {
        m_ahead = static_cast<char *>(LargeMemory::map(LargestChunkBytes));
    } catch (const std::bad_alloc &) {
        return; // the next chunk will be asked for when it is needed
    }
    try {
        m_populating = std::thread(populate, m_ahead, LargestChunkBytes);
    } catch (const std::system_error &) {
        // No thread to spare: the chunk's pages come when they are first written.
    }
}

void ChunkArena::dropAhead()
{
    if (m_populating.joinable())
        m_populating.join();
    if (m_ahead)
        LargeMemory::unmap(m_ahead, LargestChunkBytes);
    m_ahead = nullptr;
}

char *ChunkArena::addLargestChunk()
{
    if (m_populating.joinable())
        m_populating.join();
    char *memory = m_ahead;
    m_ahead = nullptr;
    m_chunks.reserve(m_chunks.size() + 1);
    if (!memory)
        memory = static_cast<char *>(LargeMemory::map(LargestChunkBytes));
    m_chunks.push_back(Chunk{memory, LargestChunkBytes});
    m_reserved += LargestChunkBytes;
    prepareAhead();
    return memory;
}

void *ChunkArena::allocate(std::size_t bytes, std::size_t alignment)
{
    if (bytes == 0)
        bytes = 1;
    auto aligned = [alignment](char *pointer) {
        const auto address = reinterpret_cast<std::uintptr_t>(pointer);
        return pointer + ((alignment - address % alignment) % alignment);
    };
    char *start = m_next ? aligned(m_next) : nullptr;
    if (start && start <= m_end && std::size_t(m_end - start) >= bytes) {
        m_next = start + bytes;
        return start;
    }
    // Chunks start on a page boundary, so every alignment up to 64 holds there.
    if (bytes > LargestChunkBytes / 4) {
        // A large piece gets a mapping of its own, in whole pages; the
        // current chunk stays current.
        return addChunk(LargeMemory::rounded(bytes));
    }
    const std::size_t size = std::max(m_nextChunkBytes, LargeMemory::rounded(bytes));
    if (m_nextChunkBytes < LargestChunkBytes)
        m_nextChunkBytes *= 2;
    start = size == LargestChunkBytes ? addLargestChunk() : addChunk(size);
    m_next = start + bytes;
    m_end = start + size;
    return start;
}
