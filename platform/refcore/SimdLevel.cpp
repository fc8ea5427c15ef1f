#include "SimdLevel.h"

namespace refcore {

SimdLevel detectSimdLevel()
{
    // The compiler's cpuid check also asks the operating system whether it
    // saves the wide registers.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        return SimdLevel::Sse2;
    if (__builtin_cpu_supports("avx512f"))
        return SimdLevel::Avx512;
    return SimdLevel::Avx2Fma;
}

} // namespace refcore
