#include "PaddedRows.h"

#include <algorithm>
#include <cstring>

namespace refcore {
namespace {

using Index = std::ptrdiff_t;

// The widest vector any path loads, in floats.
constexpr Index kWidestVector = 16;

Index roundUpToVector(Index n)
{
    return (n + kWidestVector - 1) / kWidestVector * kWidestVector;
}

// Copies n values and answers whether all are finite. An infinity or NaN has
// every exponent bit set; adding one to the exponent then carries into the
// sign bit, which no finite value does. Only the fused paths use the rows,
// so the loop may use AVX2: 256-bit vectors copy twice as fast.
__attribute__((target("avx2"))) bool copyFinite(float* dst, const float* src, Index n)
{
    constexpr uint32_t kExponent = 0x7F800000U;
    constexpr uint32_t kExponentOne = 0x00800000U;
    uint32_t carries = 0;
    for (Index i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, src + i, sizeof bits);
        carries |= (bits & kExponent) + kExponentOne;
        dst[i] = src[i];
    }
    return (carries & 0x80000000U) == 0;
}

} // namespace

PaddedRows::PaddedRows(const float* src, Index width, Index height, int size, int groupRows,
                       std::vector<float>& storage)
    : src_(src), width_(width), height_(height), size_(size), left_(size / 2),
      stride_(roundUpToVector(width + size - 1) + kWidestVector), slotCount_(size + groupRows - 1)
{
    const auto used = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(slotCount_ + 1);
    const std::size_t needed = used + kWidestVector; // room to start on a vector boundary
    if (storage.size() < needed)
        storage.resize(needed);
    const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
    const std::size_t skip = (kWidestVector - address / sizeof(float) % kWidestVector) % kWidestVector;
    slots_ = storage.data() + skip;
    // The padding columns and the zero row stay 0; only row contents are copied in.
    std::fill(slots_, slots_ + used, 0.0f);
    zeros_ = slots_ + stride_ * slotCount_;
}

bool PaddedRows::rowsOf(Index y, int count, const float** rows)
{
    const Index last = std::min(y + count - 1 + size_ - 1 - left_, height_ - 1);
    for (; copied_ <= last; ++copied_) {
        if (!copyFinite(slot(copied_) + left_, src_ + copied_ * width_, width_))
            lastNonFinite_ = copied_;
    }
    for (int j = 0; j < size_ + count - 1; ++j) {
        const Index r = y + j - left_;
        rows[j] = (r >= 0 && r < height_) ? slot(r) : zeros_;
    }
    return lastNonFinite_ < y - left_;
}

uint32_t zeroCoefficients(const float* kernel, int size)
{
    uint32_t zeros = 0;
    for (int k = 0; k < size * size; ++k)
        if (kernel[k] == 0.0f)
            zeros |= 1U << k;
    return zeros;
}

} // namespace refcore
