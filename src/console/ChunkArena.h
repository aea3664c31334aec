#pragma once

#include "console/LargeMemory.h"

#include <cstddef>
#include <thread>
#include <vector>

// Memory for many small pieces that all live until the arena is cleared: the
// values of a loaded result. It is taken from the system in chunks that
// double from 64 KB up to 2 MB; the 2 MB chunks are aligned so that the
// kernel may back each with one huge page. A million-row result touches
// about 160 MB of fresh memory, and at one page fault per 4 KB page that
// costs more than reading the rows (about 0.4 s on the development VM);
// with huge pages it is some ten milliseconds. On a virtual machine whose
// host hands out memory the guest never touched before only as it is first
// written, even huge pages cost about 1.5 ms per 2 MB to fill; so while a
// 2 MB chunk is being used, a helper thread already fills the next one (so a
// large arena holds up to one chunk more than it hands out).
//
// Fresh memory is zeroed. Pieces are never given back one by one.
class ChunkArena
{
public:
    ChunkArena() = default;
    ~ChunkArena();
    ChunkArena(const ChunkArena &) = delete;
    ChunkArena &operator=(const ChunkArena &) = delete;

    // `bytes` of zeroed memory aligned to `alignment` (a power of two up to
    // 64). Throws std::bad_alloc when the system has no memory left.
    void *allocate(std::size_t bytes, std::size_t alignment);
    // Gives all memory back to the system.
    void clear();

    // Bytes taken from the system.
    std::size_t reservedBytes() const { return m_reserved; }

    static constexpr std::size_t FirstChunkBytes = std::size_t(64) << 10;
    static constexpr std::size_t LargestChunkBytes = LargeMemory::HugePageBytes;

private:
    struct Chunk {
        char *memory;
        std::size_t bytes;
    };

    // Maps a chunk of `bytes` (a multiple of the page size) and keeps it.
    char *addChunk(std::size_t bytes);
    // The next chunk of the largest size: the one filled ahead when there is one.
    char *addLargestChunk();
    // Maps the chunk after this one and lets a helper thread fill its pages.
    void prepareAhead();
    // Waits for the helper and gives back a chunk it filled but nobody took.
    void dropAhead();

    std::vector<Chunk> m_chunks;
    char *m_next = nullptr; // the free part of the current chunk
    char *m_end = nullptr;
    std::size_t m_nextChunkBytes = FirstChunkBytes;
    std::size_t m_reserved = 0;
    char *m_ahead = nullptr;  // the next largest chunk, not yet counted
    std::thread m_populating; // fills m_ahead's pages
};
