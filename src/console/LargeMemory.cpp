#include "console/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace LargeMemory {

void *map(std::size_t bytes)
{
    // A huge-page-sized mapping is made larger by one huge page and its ends
    // cut off, so that it starts on a huge-page boundary.
    const bool huge = bytes >= HugePageBytes;
    const std::size_t mapped = huge ? bytes + HugePageBytes : bytes;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char *memory = static_cast<char *>(raw);
    if (!huge)
        return memory;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::size_t head = (HugePageBytes - address % HugePageBytes) % HugePageBytes;
    if (head > 0)
        munmap(memory, head);
    const std::size_t tail = mapped - head - bytes;
    if (tail > 0)
        munmap(memory + head + bytes, tail);
    memory += head;
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the memory works the same, just slower to touch.
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void unmap(void *memory, std::size_t bytes)
{
    if (memory)
        munmap(memory, bytes);
}

} // namespace LargeMemory
