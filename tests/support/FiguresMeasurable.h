// Whether this build can measure its own time, processor share and memory.
//
// A sanitizer's shadow memory, quarantine and instrumentation are counted
// in every figure a process takes of itself (or of a child built the same
// way), so checks of such figures against a bound run only in builds
// without one. The tests still run their exchanges there; only the figure
// is not compared.
#ifndef OLVEN_TESTS_SUPPORT_FIGURESMEASURABLE_H
#define OLVEN_TESTS_SUPPORT_FIGURESMEASURABLE_H

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define OLVEN_TESTS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OLVEN_TESTS_SANITIZED 1
#endif

#if defined(OLVEN_TESTS_SANITIZED)
inline constexpr bool kFiguresMeasurable = false;
#else
inline constexpr bool kFiguresMeasurable = true;
#endif

#endif
