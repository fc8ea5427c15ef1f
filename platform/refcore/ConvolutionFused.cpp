#include "ConvolutionFused.h"

#include "PaddedRows.h"

#include <immintrin.h>

#include <cstdint>

#define REFCORE_FUSED __attribute__((target("avx2,fma")))
#define REFCORE_FUSED_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace refcore {
namespace {

using Index = std::ptrdiff_t;

constexpr Index kLanes = 8;
// The widest kernel whose shifted vectors are built from two aligned loads.
constexpr int kMaxShuffledSize = 8;

// Eight source values starting i columns right of an aligned vector `low`,
// whose successor is `high`; `middle` holds low's upper and high's lower half.
template <int I>
REFCORE_FUSED_INLINE __m256 shifted(__m256 low, __m256 middle, __m256 high)
{
    static_assert(I >= 0 && I < kMaxShuffledSize, "a shift within two vectors");
    if constexpr (I == 0)
        return low;
    else if constexpr (I == 4)
        return middle;
    else if constexpr (I < 4)
        return _mm256_castsi256_ps(
            _mm256_alignr_epi8(_mm256_castps_si256(middle), _mm256_castps_si256(low), 4 * I));
    else
        return _mm256_castsi256_ps(
            _mm256_alignr_epi8(_mm256_castps_si256(high), _mm256_castps_si256(middle), 4 * (I - 4)));
}

// Adds the terms of kernel column I (and the columns after it) to `Rows`
// output rows, from one source row loaded as aligned vectors. A term whose
// bit is set in `skipped` has a zero coefficient and a finite value: it would
// add 0 to the total, which changes nothing (a total that starts at +0 is
// never -0), so it is left out.
template <int N, int Rows, int Vectors, int R, int I = 0>
REFCORE_FUSED_INLINE void addShiftedTerms(__m256 (&total)[Rows][Vectors], const __m256 (&low)[Vectors + 1],
                                          const __m256 (&middle)[Vectors], const float* kernel, uint32_t skipped)
{
    if constexpr (I < N) {
        __m256 value[Vectors];
        for (int v = 0; v < Vectors; ++v)
            value[v] = shifted<I>(low[v], middle[v], low[v + 1]);
        for (int o = 0; o < Rows; ++o) {
            const int j = R - o;
            if (j < 0 || j >= N || (skipped >> (j * N + I) & 1U) != 0)
                continue;
            const __m256 coefficient = _mm256_broadcast_ss(kernel + j * N + I);
            for (int v = 0; v < Vectors; ++v)
                total[o][v] = _mm256_fmadd_ps(coefficient, value[v], total[o][v]);
        }
        addShiftedTerms<N, Rows, Vectors, R, I + 1>(total, low, middle, kernel, skipped);
    }
}

// Adds the terms of source row R (and the rows after it) of a group: row R
// is loaded once as aligned vectors and shifted in registers.
template <int N, int Rows, int Vectors, int R = 0>
REFCORE_FUSED_INLINE void addRowTerms(__m256 (&total)[Rows][Vectors], const float* const* rows, Index x,
                                      const float* kernel, uint32_t skipped)
{
    if constexpr (R < N + Rows - 1) {
        const float* row = rows[R] + x;
        __m256 low[Vectors + 1];
        __m256 middle[Vectors];
        for (int v = 0; v <= Vectors; ++v)
            low[v] = _mm256_load_ps(row + v * kLanes);
        for (int v = 0; v < Vectors; ++v)
            middle[v] = _mm256_permute2f128_ps(low[v], low[v + 1], 0x21);
        addShiftedTerms<N, Rows, Vectors, R>(total, low, middle, kernel, skipped);
        addRowTerms<N, Rows, Vectors, R + 1>(total, rows, x, kernel, skipped);
    }
}

// `Vectors` x 8 adjacent pixels from column x, a multiple of 8, of `Rows`
// adjacent output rows, the first of which covers rows[0..N-1]. Each output
// pixel takes its terms in the order j, then i.
template <int N, int Rows, int Vectors>
REFCORE_FUSED_INLINE void fusedAlignedVectors(float* out, Index outStride, const float* const* rows, Index x,
                                              const float* kernel, uint32_t skipped)
{
    __m256 total[Rows][Vectors];
    for (int o = 0; o < Rows; ++o)
        for (int v = 0; v < Vectors; ++v)
            total[o][v] = _mm256_setzero_ps();
    addRowTerms<N, Rows, Vectors>(total, rows, x, kernel, skipped);
    for (int o = 0; o < Rows; ++o)
        for (int v = 0; v < Vectors; ++v)
            _mm256_storeu_ps(out + o * outStride + x + v * kLanes, total[o][v]);
}

// The same terms from unaligned loads, at any column and for any size.
template <int Rows>
REFCORE_FUSED_INLINE void fusedUnalignedVector(float* out, Index outStride, const float* const* rows, Index x,
                                               const float* kernel, int n)
{
    __m256 total[Rows];
    for (int o = 0; o < Rows; ++o)
        total[o] = _mm256_setzero_ps();
    for (int o = 0; o < Rows; ++o)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                total[o] = _mm256_fmadd_ps(_mm256_broadcast_ss(kernel + j * n + i),
                                           _mm256_loadu_ps(rows[o + j] + x + i), total[o]);
    for (int o = 0; o < Rows; ++o)
        _mm256_storeu_ps(out + o * outStride + x, total[o]);
}

// `Rows` output rows. FixedSize is the kernel size when the shuffled vectors
// serve it, 0 otherwise. A row that does not end on a whole vector ends with
// one that overlaps the previous: those pixels are computed again, with the
// same result.
template <int FixedSize, int Rows, int BlockVectors>
REFCORE_FUSED_INLINE void fusedRowGroup(float* out, Index width, const float* const* rows, const float* kernel,
                                        int size, uint32_t skipped)
{
    if (width < kLanes) {
        for (int o = 0; o < Rows; ++o)
            for (Index x = 0; x < width; ++x)
                out[o * width + x] = fusedPixel(rows + o, x, kernel, size);
        return;
    }
    Index x = 0;
    if constexpr (FixedSize > 0) {
        for (; x + BlockVectors * kLanes <= width; x += BlockVectors * kLanes)
            fusedAlignedVectors<FixedSize, Rows, BlockVectors>(out, width, rows, x, kernel, skipped);
        for (; x + kLanes <= width; x += kLanes)
            fusedAlignedVectors<FixedSize, Rows, 1>(out, width, rows, x, kernel, skipped);
    } else {
        for (; x + kLanes <= width; x += kLanes)
            fusedUnalignedVector<Rows>(out, width, rows, x, kernel, size);
    }
    if (x < width)
        fusedUnalignedVector<Rows>(out, width, rows, width - kLanes, kernel, size);
}

// GroupRows output rows are computed together, so that each source vector is
// loaded once for all of them; BlockVectors vectors side by side, so that
// each coefficient is broadcast once for all of them and their fma chains
// overlap.
template <int FixedSize, int GroupRows, int BlockVectors>
REFCORE_FUSED void fusedRows(float* dst, const float* src, Index width, Index height, const float* kernel, int size,
                             std::vector<float>& storage)
{
    PaddedRows padded(src, width, height, size, GroupRows, storage);
    const uint32_t zeroTerms = FixedSize > 0 ? zeroCoefficients(kernel, FixedSize) : 0U;
    const float* rows[kMaxKernelSize + GroupRows - 1];
    Index y = 0;
    for (; y + GroupRows <= height; y += GroupRows) {
        const bool finite = padded.rowsOf(y, GroupRows, rows);
        fusedRowGroup<FixedSize, GroupRows, BlockVectors>(dst + y * width, width, rows, kernel, size,
                                                          finite ? zeroTerms : 0U);
    }
    for (; y < height; ++y) {
        const bool finite = padded.rowsOf(y, 1, rows);
        fusedRowGroup<FixedSize, 1, BlockVectors>(dst + y * width, width, rows, kernel, size,
                                                  finite ? zeroTerms : 0U);
    }
}

} // namespace

void convolveFused(float* dst, const float* src, Index width, Index height, const float* kernel, int size,
                   std::vector<float>& rows)
{
    // Two rows of two vectors measured fastest for both sizes.
    switch (size) {
    case 3: fusedRows<3, 2, 2>(dst, src, width, height, kernel, size, rows); break;
    case 5: fusedRows<5, 2, 2>(dst, src, width, height, kernel, size, rows); break;
    default: fusedRows<0, 1, 1>(dst, src, width, height, kernel, size, rows); break;
    }
}

} // namespace refcore
