// The fused convolution path with 512-bit vectors, for processors with
// AVX-512F: the same fma chain per pixel as ConvolutionFused.h, and so the
// same results, sixteen pixels at a time. Kernels of sizes 3 and 5; only call
// it where detectSimdLevel() answers Avx512.
#ifndef OLVEN_REFCORE_CONVOLUTIONFUSED512_H
#define OLVEN_REFCORE_CONVOLUTIONFUSED512_H

#include <cstddef>
#include <vector>

namespace refcore {

// dst may equal src; size is 3 or 5. `rows` is working room, as for
// convolveFused.
void convolveFused512(float* dst, const float* src, std::ptrdiff_t width, std::ptrdiff_t height,
                      const float* kernel, int size, std::vector<float>& rows);

} // namespace refcore

#endif
