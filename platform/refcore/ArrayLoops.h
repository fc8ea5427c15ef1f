// The element-wise loops over register storage. They are written so that the
// compiler vectorises them; a destination may be exactly one of its sources
// (r0 = r0 + r1), never a partial overlap, since registers do not share storage.
#ifndef OLVEN_REFCORE_ARRAYLOOPS_H
#define OLVEN_REFCORE_ARRAYLOOPS_H

#include "SimdLevel.h"

#include <cstddef>

namespace refcore {

enum class BinaryOp { Add, Sub, Multiply, Divide };

// `level` picks the instructions; every level gives the same bits.
float applyScalars(BinaryOp op, float a, float b);
void applyArrays(SimdLevel level, BinaryOp op, float* d, const float* a, const float* b, std::size_t n);
void applyArrayScalar(SimdLevel level, BinaryOp op, float* d, const float* a, float b, std::size_t n);
void applyScalarArray(SimdLevel level, BinaryOp op, float* d, float a, const float* b, std::size_t n);
void fillArray(float* d, float value, std::size_t n);
void copyArray(float* d, const float* s, std::size_t n);
// In double: element i goes to partial sum i mod 16, partials added pairwise.
double sumArray(SimdLevel level, const float* a, std::size_t n);

} // namespace refcore

#endif
