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
    void* object = slabs_.back().get() + (slotsPerSlab_ - unusedInLastSlab_) * slotSize_;
    --unusedInLastSlab_;
    return object;
}

void cSlabPool::Give(void* object)
{
    *static_cast<void**>(object) = free_;
    free_ = object;
    if (--inUse_ > 0) return;
    slabs_.clear();
    free_ = nullptr;
    unusedInLastSlab_ = 0;
}

void cSlabPool::AddSlab()
{
    slabs_.emplace_back(new unsigned char[slotsPerSlab_ * slotSize_]);
    unusedInLastSlab_ = slotsPerSlab_;
}
