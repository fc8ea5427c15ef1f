/*
 * Allocates, zeroes and frees the float storage of cArray. The constructor takes 16-byte aligned
 * memory from aligned_alloc, so the destructor releases it with free. A count of zero, or one too
 * large to size in bytes, leaves data null.
 */
#include "Array.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr size_t kAlignment = 16;

float* AllocateAligned(size_t count)
{
    // The bound keeps count * sizeof(float) plus up to 15 bytes of rounding below the size_t
    // maximum.
    if (count == 0 || count > std::numeric_limits<size_t>::max() / sizeof(float) - kAlignment) {
        return nullptr;
    }
    // aligned_alloc wants a size that is a multiple of the alignment.
    size_t bytes = (count * sizeof(float) + kAlignment - 1) / kAlignment * kAlignment;
    // For example, 5 floats are 20 bytes, which round up to 32.
    return static_cast<float*>(std::aligned_alloc(kAlignment, bytes));
}

} // namespace

cArray::cArray(uint32_t width, uint32_t height)
    : data(AllocateAligned(static_cast<size_t>(width) * height)), width(width), height(height)
{
}

cArray::~cArray()
{
    if (data != nullptr) {
        std::free(data);
    }
    data = nullptr;
    width = 0;
    height = 0;
}

void cArray::Clear()
{
    if (data == nullptr) {
        return;
    }
    size_t count = GetSize();
    for (size_t i = 0; i < count; ++i) {
        data[i] = 0.0f;
    }
}
