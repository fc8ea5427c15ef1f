// Built without coverage instrumentation: naming the counter section's
// bounds in an instrumented file clashes with the names the instrumentation
// itself gives them, and libFuzzer then sees no coverage at all.
#include "FuzzChildCoverage.h"

#ifdef OLVEN_FUZZ_COVERAGE
extern "C" __attribute__((visibility("hidden"))) uint8_t __start___sancov_cntrs[];
extern "C" __attribute__((visibility("hidden"))) uint8_t __stop___sancov_cntrs[];

uint8_t* CoverageCounters()
{
    return __start___sancov_cntrs;
}

size_t CoverageCounterCount()
{
    return static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
}
#else
uint8_t* CoverageCounters()
{
    return nullptr;
}

size_t CoverageCounterCount()
{
    return 0;
}
#endif
