// Convolution of a register with an N x N kernel:
//   d(x, y) = sum over j, i of k(i, j) x a(x + i - c, y + j - c), c = N / 2,
// where k(i, j) is coefficient j x N + i and values outside the source read 0.
// Terms are added in the order j, then i, starting from 0, in every path, so
// the fast interior and the border give the same bits as the definition.
#ifndef OLVEN_REFCORE_CONVOLUTION_H
#define OLVEN_REFCORE_CONVOLUTION_H

#include <cstddef>
#include <vector>

namespace refcore {

// dst may equal src; `scratch` is then used for the result before it is copied.
void convolve(float* dst, const float* src, std::size_t width, std::size_t height, const float* kernel,
              int size, std::vector<float>& scratch);

} // namespace refcore

#endif
