// Pictures and kernels shared by the core's benchmarks and their baselines, so
// that both sides work on the same values.
#ifndef OLVEN_BENCH_REFCORE_BENCHPICTURE_H
#define OLVEN_BENCH_REFCORE_BENCHPICTURE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace refcore_bench {

struct AlignedFree {
    void operator()(float* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<float[], AlignedFree>;

// 16-byte aligned storage, as the simulator gives its registers; the values
// repeat every 251 elements.
inline AlignedBuffer alignedPicture(std::size_t count, float offset)
{
    const std::size_t bytes = (count * sizeof(float) + 15) / 16 * 16;
    AlignedBuffer buffer(static_cast<float*>(std::aligned_alloc(16, bytes)));
    for (std::size_t i = 0; i < count; ++i)
        buffer[i] = offset + static_cast<float>(i % 251);
    return buffer;
}

// An n x n kernel of small integers, every coefficient used.
inline std::vector<float> mixedKernel(int n)
{
    std::vector<float> coefficients(static_cast<std::size_t>(n) * n);
    for (std::size_t k = 0; k < coefficients.size(); ++k)
        coefficients[k] = static_cast<float>(k % 5) - 2.0f;
    return coefficients;
}

inline const std::vector<float> kSobelX = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
inline const std::vector<float> kSobelY = {-1, -2, -1, 0, 0, 0, 1, 2, 1};

constexpr uint32_t kLargeSide = 1024;
constexpr uint32_t kEdgeSide = 512;

} // namespace refcore_bench

#endif
