/*
 * Hands out fixed-size slots from 256 KiB slabs and reuses freed slots through a list threaded
 * through the slots themselves; a pool's slabs all go back to the heap when its last slot is
 * returned. TakeBlock and GiveBlock send small byte blocks to one pool per 8-byte size class, each
 * made on first use, and send all other blocks to the heap.
 */
#include "PoolAllocator.h"

#include <algorithm>

namespace {

constexpr size_t kSlabBytes = 1 << 18;

size_t RoundUp(size_t size, size_t step)
{
    return (size + step - 1) / step * step;
}

} // namespace

// Slots are packed at the object's own alignment; a slab, from operator
// new[], is aligned for every fundamental type.
cSlabPool::cSlabPool(size_t objectSize, size_t alignment)
    : slotSize_(RoundUp(std::max(objectSize, sizeof(void*)), std::max(alignment, alignof(void*)))),
      slotsPerSlab_(std::max<size_t>(1, kSlabBytes / slotSize_))
{
}

void* cSlabPool::Take()
{
    ++inUse_;
    if (free_) {
        void* object = free_;
        free_ = *static_cast<void**>(object);
        return object;
    }
    if (unusedInLastSlab_ == 0) AddSlab();
    // Slots of the newest slab are handed out in order: with 16-byte slots and 16384 per slab, the
    // first take gets offset 0 and the third gets offset 32.
    void* object = slabs_.back().get() + (slotsPerSlab_ - unusedInLastSlab_) * slotSize_;
    --unusedInLastSlab_;
    return object;
}

void cSlabPool::Give(void* object)
{
    *static_cast<void**>(object) = free_;
    free_ = object;
    // The free list points into the slabs, so it must be emptied along with them.
    if (--inUse_ > 0) return;
    slabs_.clear();
    free_ = nullptr;
    unusedInLastSlab_ = 0;
}

namespace {

constexpr size_t kBlockStep = 8;

// Never destroyed, like the pools of cPoolAllocator.
cSlabPool& BlockPool(size_t size)
{
    static cSlabPool* pools[kLargestPooledBlock / kBlockStep] = {};
    // Sizes 1 to 8 share pool 0 with 8-byte slots, and sizes 57 to 64 share pool 7.
    const size_t index = (size - 1) / kBlockStep;
    if (!pools[index]) pools[index] = new cSlabPool((index + 1) * kBlockStep, 1);
    return *pools[index];
}

} // namespace

char* TakeBlock(size_t size)
{
    if (kPoolsInUse && size > 0 && size <= kLargestPooledBlock) return static_cast<char*>(BlockPool(size).Take());
    return new char[size];
}

void GiveBlock(char* block, size_t size)
{
    if (kPoolsInUse && size > 0 && size <= kLargestPooledBlock)
        BlockPool(size).Give(block);
    else
        delete[] block;
}

void cSlabPool::AddSlab()
{
    slabs_.emplace_back(new unsigned char[slotsPerSlab_ * slotSize_]);
    unusedInLastSlab_ = slotsPerSlab_;
}
