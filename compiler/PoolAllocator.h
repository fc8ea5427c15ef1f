// cPoolAllocator - hands out single objects of one size from large slabs.
//
// The source line list holds a node for every line of the program, hundreds
// of thousands for a long script with macros; taken one by one from the
// general heap they cost a header each and a slow search, taken from slabs
// they cost their size. Freed objects are kept for the next ones, and the
// slabs go back to the heap once no object of their size is in use.
//
// The compiler has one thread; the pools are not locked. Under
// AddressSanitizer every object comes from the general heap, so that the
// sanitizer still sees each one.
#ifndef OLVEN_COMPILER_POOLALLOCATOR_H
#define OLVEN_COMPILER_POOLALLOCATOR_H

#include <cstddef>
#include <memory>
#include <vector>

// Whether objects come from the pools: not under AddressSanitizer, which gcc
// announces by a macro and clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolsInUse = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolsInUse = false;
#else
constexpr bool kPoolsInUse = true;
#endif
#else
constexpr bool kPoolsInUse = true;
#endif

class cSlabPool {
public:
    cSlabPool(size_t objectSize, size_t alignment);
    void* Take();
    void Give(void* object);

private:
    void AddSlab();

    size_t slotSize_;
    size_t slotsPerSlab_;
    std::vector<std::unique_ptr<unsigned char[]>> slabs_;
    void* free_ = nullptr;
    size_t unusedInLastSlab_ = 0;
    size_t inUse_ = 0;
};

// Blocks of any size for records that keep their bytes in one block: sizes
// up to kLargestPooledBlock come from pools of 8-byte steps, larger ones from
// the general heap. A block is given back with the size it was taken with.
constexpr size_t kLargestPooledBlock = 64;
char* TakeBlock(size_t size);
void GiveBlock(char* block, size_t size);

template <typename T>
class cPoolAllocator {
public:
    using value_type = T;

    cPoolAllocator() = default;
    template <typename U>
    cPoolAllocator(const cPoolAllocator<U>&) {}

    T* allocate(size_t n)
    {
        if (kPoolsInUse && n == 1) return static_cast<T*>(Pool().Take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* object, size_t n)
    {
        if (kPoolsInUse && n == 1)
            Pool().Give(object);
        else
            std::allocator<T>().deallocate(object, n);
    }

    friend bool operator==(const cPoolAllocator&, const cPoolAllocator&) { return true; }
    friend bool operator!=(const cPoolAllocator&, const cPoolAllocator&) { return false; }

private:
    // Never destroyed: global lists that use it are destroyed at exit, after
    // a pool made on first use would be.
    static cSlabPool& Pool()
    {
        static cSlabPool* pool = new cSlabPool(sizeof(T), alignof(T));
        return *pool;
    }
};

#endif
