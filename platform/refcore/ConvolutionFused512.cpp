#include "ConvolutionFused512.h"

#include "PaddedRows.h"

#include <immintrin.h>

#include <cstdint>

#define REFCORE_512 __attribute__((target("avx512f")))
#define REFCORE_512_INLINE __attribute__((target("avx512f"), always_inline)) inline

namespace refcore {
namespace {

using Index = std::ptrdiff_t;

constexpr Index kLanes = 16;

// Sixteen source values starting I columns right of the aligned vector `low`,
// whose successor is `high`.
template <int I>
REFCORE_512_INLINE __m512 shifted(__m512 low, __m512 high)
{
    static_assert(I >= 0 && I < kLanes, "a shift within two vectors");
    if constexpr (I == 0)
        return low;
    else
        return _mm512_castsi512_ps(
            _mm512_maskz_alignr_epi32(0xFFFF, _mm512_castps_si512(high), _mm512_castps_si512(low), I));
}

// Adds the terms of kernel column I (and the columns after it) taken from
// source row R of a group, to each output row that uses it. A term whose bit
// is set in `skipped` would add 0 to the total and is left out, as in
// ConvolutionFused.cpp.
template <int N, int Rows, int Vectors, int R, int I = 0>
REFCORE_512_INLINE void addShiftedTerms(__m512 (&total)[Rows][Vectors], const __m512 (&low)[Vectors + 1],
                                        const float* kernel, uint32_t skipped)
{
    if constexpr (I < N) {
        __m512 value[Vectors];
        for (int v = 0; v < Vectors; ++v)
            value[v] = shifted<I>(low[v], low[v + 1]);
        for (int o = 0; o < Rows; ++o) {
            const int j = R - o;
            if (j < 0 || j >= N || (skipped >> (j * N + I) & 1U) != 0)
                continue;
            const __m512 coefficient = _mm512_set1_ps(kernel[j * N + I]);
            for (int v = 0; v < Vectors; ++v)
                total[o][v] = _mm512_fmadd_ps(coefficient, value[v], total[o][v]);
        }
        addShiftedTerms<N, Rows, Vectors, R, I + 1>(total, low, kernel, skipped);
    }
}

template <int N, int Rows, int Vectors, int R = 0>
REFCORE_512_INLINE void addRowTerms(__m512 (&total)[Rows][Vectors], const float* const* rows, Index x,
                                    const float* kernel, uint32_t skipped)
{
    if constexpr (R < N + Rows - 1) {
        const float* row = rows[R] + x;
        __m512 low[Vectors + 1];
        for (int v = 0; v <= Vectors; ++v)
            low[v] = _mm512_load_ps(row + v * kLanes);
        addShiftedTerms<N, Rows, Vectors, R>(total, low, kernel, skipped);
        addRowTerms<N, Rows, Vectors, R + 1>(total, rows, x, kernel, skipped);
    }
}

// `Vectors` x 16 adjacent pixels from column x, a multiple of 16, of `Rows`
// adjacent output rows; each pixel takes its terms in the order j, then i.
template <int N, int Rows, int Vectors>
REFCORE_512_INLINE void alignedVectors(float* out, Index outStride, const float* const* rows, Index x,
                                       const float* kernel, uint32_t skipped)
{
    __m512 total[Rows][Vectors];
    for (int o = 0; o < Rows; ++o)
        for (int v = 0; v < Vectors; ++v)
            total[o][v] = _mm512_setzero_ps();
    addRowTerms<N, Rows, Vectors>(total, rows, x, kernel, skipped);
    for (int o = 0; o < Rows; ++o)
        for (int v = 0; v < Vectors; ++v)
            _mm512_storeu_ps(out + o * outStride + x + v * kLanes, total[o][v]);
}

// The same terms from unaligned loads, at any column.
template <int N, int Rows>
REFCORE_512_INLINE void unalignedVector(float* out, Index outStride, const float* const* rows, Index x,
                                        const float* kernel)
{
    for (int o = 0; o < Rows; ++o) {
        __m512 total = _mm512_setzero_ps();
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i)
                total = _mm512_fmadd_ps(_mm512_set1_ps(kernel[j * N + i]), _mm512_loadu_ps(rows[o + j] + x + i),
                                        total);
        _mm512_storeu_ps(out + o * outStride + x, total);
    }
}

// `Rows` output rows; a row that does not end on a whole vector ends with one
// that overlaps the previous, computing those pixels again with the same
// result.
template <int N, int Rows, int BlockVectors>
REFCORE_512_INLINE void rowGroup(float* out, Index width, const float* const* rows, const float* kernel,
                                 uint32_t skipped)
{
    if (width < kLanes) {
        for (int o = 0; o < Rows; ++o)
            for (Index x = 0; x < width; ++x)
                out[o * width + x] = fusedPixel(rows + o, x, kernel, N);
        return;
    }
    Index x = 0;
    for (; x + BlockVectors * kLanes <= width; x += BlockVectors * kLanes)
        alignedVectors<N, Rows, BlockVectors>(out, width, rows, x, kernel, skipped);
    for (; x + kLanes <= width; x += kLanes)
        alignedVectors<N, Rows, 1>(out, width, rows, x, kernel, skipped);
    if (x < width)
        unalignedVector<N, Rows>(out, width, rows, width - kLanes, kernel);
}

template <int N, int GroupRows, int BlockVectors>
REFCORE_512 void rowsOfImage(float* dst, const float* src, Index width, Index height, const float* kernel,
                             std::vector<float>& storage)
{
    PaddedRows padded(src, width, height, N, GroupRows, storage);
    const uint32_t zeroTerms = zeroCoefficients(kernel, N);
    const float* rows[N + GroupRows - 1];
    Index y = 0;
    for (; y + GroupRows <= height; y += GroupRows) {
        const bool finite = padded.rowsOf(y, GroupRows, rows);
        rowGroup<N, GroupRows, BlockVectors>(dst + y * width, width, rows, kernel, finite ? zeroTerms : 0U);
    }
    for (; y < height; ++y) {
        const bool finite = padded.rowsOf(y, 1, rows);
        rowGroup<N, 1, BlockVectors>(dst + y * width, width, rows, kernel, finite ? zeroTerms : 0U);
    }
}

} // namespace

void convolveFused512(float* dst, const float* src, Index width, Index height, const float* kernel, int size,
                      std::vector<float>& rows)
{
    // Four rows at a time measured fastest; two vectors side by side for the
    // small kernel, whose coefficients leave room for them.
    if (size == 3)
        rowsOfImage<3, 4, 2>(dst, src, width, height, kernel, rows);
    else
        rowsOfImage<5, 4, 1>(dst, src, width, height, kernel, rows);
}

} // namespace refcore
