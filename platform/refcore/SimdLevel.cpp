#include "SimdLevel.h"

namespace refcore {

SimdLevel detectSimdLevel()
{
    // The compiler's cpuid check also asks the operating system whether it
    // saves the 256-bit registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return SimdLevel::Avx2Fma;
    return SimdLevel::Sse2;
}

} // namespace refcore
