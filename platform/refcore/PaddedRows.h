// What the fused convolution paths share: the source rows a kernel covers,
// each copied once between zero columns, so that every pixel, at the border or
// not, takes the same vector code. Needs AVX2, as the fused paths do.
#ifndef OLVEN_REFCORE_PADDEDROWS_H
#define OLVEN_REFCORE_PADDEDROWS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace refcore {

// A kernel's size is one byte.
constexpr int kMaxKernelSize = 255;

// Row r lives in slot r mod slotCount; rows above or below the source are one
// row of zeros. Slots start on a 64-byte boundary, padded column 0 is the
// column size / 2 left of the image, and a slot holds at least 16 zeros past
// the widest read of a vector. Output rows are written only after every
// source row they need has been copied, which lets the destination be the
// source.
class PaddedRows {
public:
    // groupRows: output rows taken at once. `storage` is working room, kept
    // between calls so that a run does not allocate.
    PaddedRows(const float* src, std::ptrdiff_t width, std::ptrdiff_t height, int size, int groupRows,
               std::vector<float>& storage);

    // Fills `rows` with the size + count - 1 source rows of output rows
    // y .. y + count - 1, each pointing at padded column 0. Answers whether
    // all of them hold only finite values.
    bool rowsOf(std::ptrdiff_t y, int count, const float** rows);

private:
    float* slot(std::ptrdiff_t r) const { return slots_ + (r % slotCount_) * stride_; }

    const float* src_;
    std::ptrdiff_t width_;
    std::ptrdiff_t height_;
    int size_;
    std::ptrdiff_t left_;
    std::ptrdiff_t stride_;
    std::ptrdiff_t slotCount_;
    float* slots_ = nullptr;
    const float* zeros_ = nullptr;
    std::ptrdiff_t copied_ = 0;
    std::ptrdiff_t lastNonFinite_ = -1 - kMaxKernelSize; // the last copied row with an infinity or NaN
};

// Bit j x size + i set where coefficient (i, j) is 0; size x size <= 32.
uint32_t zeroCoefficients(const float* kernel, int size);

// One output pixel at column x as one fused multiply-add chain, terms in the
// order j, then i, as the vector code takes them: for rows narrower than a
// vector.
inline float fusedPixel(const float* const* rows, std::ptrdiff_t x, const float* kernel, int size)
{
    float total = 0.0f;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            total = std::fma(kernel[j * size + i], rows[j][x + i], total);
    return total;
}

} // namespace refcore

#endif
