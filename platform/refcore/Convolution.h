// Convolution of a register with an N x N kernel:
//   d(x, y) = sum over j, i of k(i, j) x a(x + i - c, y + j - c), c = N / 2,
// where k(i, j) is coefficient j x N + i and values outside the source read 0.
// Every path adds the terms in the order j, then i, starting from 0, for the
// border and the interior alike. On the SSE2 path each product is rounded
// before it is added, exactly as the definition reads in float; the fused
// paths (AVX2 + FMA, ConvolutionFused.h, and AVX-512, ConvolutionFused512.h)
// round once per term instead of twice, and agree bit for bit. A machine
// always takes the same path, so on one machine a result depends on nothing
// but the operands.
#ifndef OLVEN_REFCORE_CONVOLUTION_H
#define OLVEN_REFCORE_CONVOLUTION_H

#include "SimdLevel.h"

#include <cstddef>
#include <vector>

namespace refcore {

// dst may equal src; `scratch` is then used for the result before it is copied.
void convolve(SimdLevel level, float* dst, const float* src, std::size_t width, std::size_t height,
              const float* kernel, int size, std::vector<float>& scratch);

} // namespace refcore

#endif
