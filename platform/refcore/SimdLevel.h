// The instruction sets the array loops may use. The core is built for any
// x86-64 (SSE2); wider paths are compiled alongside and chosen once, at load,
// from what the processor and the operating system support.
#ifndef OLVEN_REFCORE_SIMDLEVEL_H
#define OLVEN_REFCORE_SIMDLEVEL_H

namespace refcore {

// Ordered: each level has the instructions of the ones before it.
enum class SimdLevel {
    Sse2,    // every x86-64
    Avx2Fma, // 256-bit vectors and fused multiply-add
    Avx512   // 512-bit vectors (AVX-512F) as well
};

// The widest level this machine runs.
SimdLevel detectSimdLevel();

} // namespace refcore

#endif
