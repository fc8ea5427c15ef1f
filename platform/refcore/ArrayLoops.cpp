#include "ArrayLoops.h"

#include <cstring>

namespace refcore {
namespace {

struct AddOp { float operator()(float a, float b) const { return a + b; } };
struct SubOp { float operator()(float a, float b) const { return a - b; } };
struct MultiplyOp { float operator()(float a, float b) const { return a * b; } };
struct DivideOp { float operator()(float a, float b) const { return a / b; } };

#define REFCORE_LOOP_INLINE __attribute__((always_inline))

// ivdep rather than restrict: the destination may be one of the sources, which
// leaves no dependence between iterations but is not a restrict-clean alias.
// clang (the fuzzing build) spells it its own way.
#if defined(__clang__)
#define REFCORE_NO_LOOP_DEPENDENCE _Pragma("clang loop vectorize(assume_safety)")
#else
#define REFCORE_NO_LOOP_DEPENDENCE _Pragma("GCC ivdep")
#endif
struct ArraysLoop {
    template <typename Op>
    REFCORE_LOOP_INLINE void operator()(Op op, float* d, const float* a, const float* b, std::size_t n) const
    {
        REFCORE_NO_LOOP_DEPENDENCE
        for (std::size_t i = 0; i < n; ++i)
            d[i] = op(a[i], b[i]);
    }
};

struct ArrayScalarLoop {
    template <typename Op>
    REFCORE_LOOP_INLINE void operator()(Op op, float* d, const float* a, float b, std::size_t n) const
    {
        REFCORE_NO_LOOP_DEPENDENCE
        for (std::size_t i = 0; i < n; ++i)
            d[i] = op(a[i], b);
    }
};

struct ScalarArrayLoop {
    template <typename Op>
    REFCORE_LOOP_INLINE void operator()(Op op, float* d, float a, const float* b, std::size_t n) const
    {
        REFCORE_NO_LOOP_DEPENDENCE
        for (std::size_t i = 0; i < n; ++i)
            d[i] = op(a, b[i]);
    }
};

// Independent partial sums, so that the additions overlap instead of waiting
// for each other; element i always goes to partial i mod 16 and the partials
// are combined in one fixed order, so the total does not depend on the vector
// width the loop is compiled for.
struct SumLoop {
    REFCORE_LOOP_INLINE void operator()(double& total, const float* a, std::size_t n) const
    {
        constexpr std::size_t kPartials = 16;
        double partial[kPartials] = {};
        std::size_t i = 0;
        for (; i + kPartials <= n; i += kPartials)
            for (std::size_t p = 0; p < kPartials; ++p)
                partial[p] += a[i + p];
        for (std::size_t p = 0; i < n; ++i, ++p)
            partial[p] += a[i];
        for (std::size_t half = kPartials / 2; half > 0; half /= 2)
            for (std::size_t p = 0; p < half; ++p)
                partial[p] += partial[p + half];
        total = partial[0];
    }
};

// Each loop is compiled twice: for every x86-64, and with 256-bit vectors for
// processors that have AVX2. Both do the same IEEE operations on each element,
// so the results are the same bits.
template <typename Loop, typename... Args>
void onEveryX86(Loop loop, Args&&... args)
{
    loop(args...);
}

template <typename Loop, typename... Args>
__attribute__((target("avx2"))) void withAvx2(Loop loop, Args&&... args)
{
    loop(args...);
}

template <typename Loop, typename... Args>
void runLoop(SimdLevel level, Loop loop, Args&&... args)
{
    if (level >= SimdLevel::Avx2Fma)
        withAvx2(loop, args...);
    else
        onEveryX86(loop, args...);
}

// Runs `loop` with the functor of op first among its arguments, so each loop
// is instantiated per operator.
template <typename Loop, typename... Args>
void runWithOperator(SimdLevel level, BinaryOp op, Loop loop, Args&&... args)
{
    switch (op) {
    case BinaryOp::Add: runLoop(level, loop, AddOp(), args...); break;
    case BinaryOp::Sub: runLoop(level, loop, SubOp(), args...); break;
    case BinaryOp::Multiply: runLoop(level, loop, MultiplyOp(), args...); break;
    case BinaryOp::Divide: runLoop(level, loop, DivideOp(), args...); break;
    }
}

} // namespace

float applyScalars(BinaryOp op, float a, float b)
{
    switch (op) {
    case BinaryOp::Add: return AddOp()(a, b);
    case BinaryOp::Sub: return SubOp()(a, b);
    case BinaryOp::Multiply: return MultiplyOp()(a, b);
    case BinaryOp::Divide: return DivideOp()(a, b);
    }
    return 0.0f;
}

void applyArrays(SimdLevel level, BinaryOp op, float* d, const float* a, const float* b, std::size_t n)
{
    runWithOperator(level, op, ArraysLoop(), d, a, b, n);
}

void applyArrayScalar(SimdLevel level, BinaryOp op, float* d, const float* a, float b, std::size_t n)
{
    runWithOperator(level, op, ArrayScalarLoop(), d, a, b, n);
}

void applyScalarArray(SimdLevel level, BinaryOp op, float* d, float a, const float* b, std::size_t n)
{
    runWithOperator(level, op, ScalarArrayLoop(), d, a, b, n);
}

void fillArray(float* d, float value, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = value;
}

void copyArray(float* d, const float* s, std::size_t n)
{
    if (d != s && n > 0)
        std::memmove(d, s, n * sizeof(float));
}

double sumArray(SimdLevel level, const float* a, std::size_t n)
{
    double total = 0.0;
    runLoop(level, SumLoop(), total, a, n);
    return total;
}

} // namespace refcore
