#include "Convolution.h"

#include "ArrayLoops.h"
#include "ConvolutionFused.h"
#include "ConvolutionFused512.h"

#include <cstdint>

namespace refcore {
namespace {

using Index = std::ptrdiff_t;

// Pixels whose whole neighbourhood lies inside the source:
// x in [first, lastX], y in [first, lastY]; empty when the source is narrower
// or lower than the kernel.
struct Interior {
    Index first;
    Index lastX;
    Index lastY;
    bool contains(Index x, Index y) const { return x >= first && x <= lastX && y >= first && y <= lastY; }
};

Interior interiorOf(Index width, Index height, int size)
{
    const Index centre = size / 2;
    return {centre, width - size + centre, height - size + centre};
}

// One pixel with the outside reading 0.
float borderPixel(const float* src, Index width, Index height, const float* kernel, int size, Index x, Index y)
{
    const Index centre = size / 2;
    float total = 0.0f;
    for (int j = 0; j < size; ++j) {
        const Index sy = y + j - centre;
        for (int i = 0; i < size; ++i) {
            const Index sx = x + i - centre;
            const float value = (sx >= 0 && sx < width && sy >= 0 && sy < height) ? src[sy * width + sx] : 0.0f;
            total += kernel[j * size + i] * value;
        }
    }
    return total;
}

void convolveBorder(float* dst, const float* src, Index width, Index height, const float* kernel, int size)
{
    const Interior interior = interiorOf(width, height, size);
    for (Index y = 0; y < height; ++y) {
        const bool interiorRow = y >= interior.first && y <= interior.lastY && interior.first <= interior.lastX;
        for (Index x = 0; x < width; ++x) {
            if (interiorRow && x == interior.first) {
                x = interior.lastX; // the fast path wrote these
                continue;
            }
            dst[y * width + x] = borderPixel(src, width, height, kernel, size, x, y);
        }
    }
}

// Interior of a fixed-size kernel: the coefficients stay in registers and the
// x loop vectorises.
template <int N>
void convolveInteriorFixed(float* __restrict dst, const float* __restrict src, Index width, Index height,
                           const float* kernel)
{
    const Interior interior = interiorOf(width, height, N);
    if (interior.first > interior.lastX || interior.first > interior.lastY)
        return;
    float k[N * N];
    for (int n = 0; n < N * N; ++n)
        k[n] = kernel[n];
    for (Index y = interior.first; y <= interior.lastY; ++y) {
        const float* top = src + (y - interior.first) * width - interior.first;
        float* out = dst + y * width;
        for (Index x = interior.first; x <= interior.lastX; ++x) {
            float total = 0.0f;
            for (int j = 0; j < N; ++j)
                for (int i = 0; i < N; ++i)
                    total += k[j * N + i] * top[j * width + x + i];
            out[x] = total;
        }
    }
}

// Interior of any other kernel size: each output row accumulates one
// coefficient at a time, which keeps the per-pixel order of the terms.
void convolveInteriorAny(float* __restrict dst, const float* __restrict src, Index width, Index height,
                         const float* kernel, int size)
{
    const Interior interior = interiorOf(width, height, size);
    if (interior.first > interior.lastX || interior.first > interior.lastY)
        return;
    const Index count = interior.lastX - interior.first + 1;
    for (Index y = interior.first; y <= interior.lastY; ++y) {
        float* out = dst + y * width + interior.first;
        for (Index x = 0; x < count; ++x)
            out[x] = 0.0f;
        for (int j = 0; j < size; ++j) {
            const float* row = src + (y + j - interior.first) * width;
            for (int i = 0; i < size; ++i) {
                const float coefficient = kernel[j * size + i];
                const float* in = row + i;
                for (Index x = 0; x < count; ++x)
                    out[x] += coefficient * in[x];
            }
        }
    }
}

// The definition in float, each product rounded before it is added.
void convolveRounded(float* dst, const float* src, Index width, Index height, const float* kernel, int size)
{
    switch (size) {
    case 3: convolveInteriorFixed<3>(dst, src, width, height, kernel); break;
    case 5: convolveInteriorFixed<5>(dst, src, width, height, kernel); break;
    default: convolveInteriorAny(dst, src, width, height, kernel, size); break;
    }
    convolveBorder(dst, src, width, height, kernel, size);
}

} // namespace

void convolve(SimdLevel level, float* dst, const float* src, std::size_t width, std::size_t height,
              const float* kernel, int size, std::vector<float>& scratch)
{
    const std::size_t count = width * height;
    if (count == 0)
        return;
    if (size == 0) {
        fillArray(dst, 0.0f, count);
        return;
    }
    const auto w = static_cast<Index>(width);
    const auto h = static_cast<Index>(height);
    // The fused paths give the same results; the 512-bit one serves the
    // common sizes.
    if (level == SimdLevel::Avx512 && (size == 3 || size == 5)) {
        convolveFused512(dst, src, w, h, kernel, size, scratch);
        return;
    }
    if (level >= SimdLevel::Avx2Fma) {
        convolveFused(dst, src, w, h, kernel, size, scratch);
        return;
    }
    if (dst != src) {
        convolveRounded(dst, src, w, h, kernel, size);
        return;
    }
    if (scratch.size() < count)
        scratch.resize(count);
    convolveRounded(scratch.data(), src, w, h, kernel, size);
    copyArray(dst, scratch.data(), count);
}

} // namespace refcore
