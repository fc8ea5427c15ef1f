// Every form of the global operator new and delete, replaced in OlvenComp
// alone, so that every block the program holds is counted in the memory
// account (MemoryAccount.h). The library that the tests and the fuzz targets
// link has the standard forms.
#include <malloc.h>

#include <cstdlib>
#include <new>

#include "MemoryAccount.h"

namespace {

// What a block costs: the bytes it can hold, which the allocator rounds up,
// and the header the allocator keeps in front of it.
size_t BlockCost(void* block)
{
    return malloc_usable_size(block) + sizeof(size_t);
}

// A block of `size` bytes, or null when the system has none. A block the
// account refuses ends the compilation with its ERROR.
void* Allocate(size_t size, size_t alignment) noexcept
{
    if (size == 0) size = 1;
    void* block = nullptr;
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        block = std::malloc(size);
    else if (posix_memalign(&block, alignment, size) != 0)
        block = nullptr;
    if (block == nullptr || ChargeMemory(BlockCost(block))) return block;
    std::free(block);
    ReportMemoryCapReached();
    return nullptr;
}

void* AllocateOrThrow(size_t size, size_t alignment)
{
    void* block = Allocate(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void Free(void* block) noexcept
{
    if (block == nullptr) return;
    ReleaseMemory(BlockCost(block));
    std::free(block);
}

constexpr size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

} // namespace

void* operator new(size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<size_t>(alignment));
}

void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, size_t) noexcept { Free(block); }
void operator delete[](void* block, size_t) noexcept { Free(block); }
void operator delete(void* block, std::align_val_t) noexcept { Free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Free(block); }
