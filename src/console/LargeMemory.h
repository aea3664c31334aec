#pragma once

#include <cstddef>
#include <new>

// Memory straight from the system for the large arrays of a loaded result.
// Mappings of 2 MB and more lie on a huge-page boundary and are advised to
// the kernel for huge pages: fresh memory costs one page fault per 4 KB
// otherwise, and on a virtual machine those faults cost more than filling
// the memory (about 10 µs each on the development VM).
namespace LargeMemory {

constexpr std::size_t HugePageBytes = std::size_t(2) << 20;
constexpr std::size_t PageBytes = 4096;

// `bytes` rounded up to whole pages of `unit` bytes.
constexpr std::size_t rounded(std::size_t bytes, std::size_t unit = PageBytes)
{
    return (bytes + unit - 1) / unit * unit;
}

// Zeroed memory of `bytes` (a multiple of PageBytes); throws std::bad_alloc.
void *map(std::size_t bytes);
void unmap(void *memory, std::size_t bytes);

} // namespace LargeMemory

// An allocator for std::vector whose buffers of 1 MB and more are mapped by
// LargeMemory (smaller ones come from operator new): growing a vector of a
// million row references then costs a few huge-page faults instead of
// thousands of small ones.
template <typename T>
struct LargeMemoryAllocator {
    using value_type = T;

    LargeMemoryAllocator() = default;
    template <typename U>
    LargeMemoryAllocator(const LargeMemoryAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (!isLarge(bytes))
            return static_cast<T *>(::operator new(bytes, std::align_val_t(alignof(T))));
        return static_cast<T *>(LargeMemory::map(mappedBytes(bytes)));
    }

    void deallocate(T *memory, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (!isLarge(bytes))
            ::operator delete(memory, std::align_val_t(alignof(T)));
        else
            LargeMemory::unmap(memory, mappedBytes(bytes));
    }

    template <typename U>
    bool operator==(const LargeMemoryAllocator<U> &) const noexcept
    {
        return true;
    }

private:
    static bool isLarge(std::size_t bytes) { return bytes >= (std::size_t(1) << 20); }
    static std::size_t mappedBytes(std::size_t bytes)
    {
        return LargeMemory::rounded(bytes, bytes >= LargeMemory::HugePageBytes ? LargeMemory::HugePageBytes
                                                                               : LargeMemory::PageBytes);
    }
};
