// The convolution path for processors with AVX2 and FMA: every pixel, border
// included, is the chain total = fma(k(i, j), a(..), total) from total = 0, in
// the order of the definition (j, then i), with the outside reading 0. Only
// call it where detectSimdLevel() answers Avx2Fma.
#ifndef OLVEN_REFCORE_CONVOLUTIONFUSED_H
#define OLVEN_REFCORE_CONVOLUTIONFUSED_H

#include <cstddef>
#include <vector>

namespace refcore {

// dst may equal src. `rows` is working room, kept between calls so that a
// run does not allocate.
void convolveFused(float* dst, const float* src, std::ptrdiff_t width, std::ptrdiff_t height, const float* kernel,
                   int size, std::vector<float>& rows);

} // namespace refcore

#endif
