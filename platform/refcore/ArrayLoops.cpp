#include "ArrayLoops.h"

#include <cstring>

namespace refcore {
namespace {

struct AddOp { float operator()(float a, float b) const { return a + b; } };
struct SubOp { float operator()(float a, float b) const { return a - b; } };
struct MultiplyOp { float operator()(float a, float b) const { return a * b; } };
struct DivideOp { float operator()(float a, float b) const { return a / b; } };

// ivdep rather than restrict: the destination may be one of the sources, which
// leaves no dependence between iterations but is not a restrict-clean alias.
template <typename Op>
void arraysLoop(Op op, float* d, const float* a, const float* b, std::size_t n)
{
#pragma GCC ivdep
    for (std::size_t i = 0; i < n; ++i)
        d[i] = op(a[i], b[i]);
}

template <typename Op>
void arrayScalarLoop(Op op, float* d, const float* a, float b, std::size_t n)
{
#pragma GCC ivdep
    for (std::size_t i = 0; i < n; ++i)
        d[i] = op(a[i], b);
}

template <typename Op>
void scalarArrayLoop(Op op, float* d, float a, const float* b, std::size_t n)
{
#pragma GCC ivdep
    for (std::size_t i = 0; i < n; ++i)
        d[i] = op(a, b[i]);
}

// Calls body with the functor of op, so each loop is instantiated per operator.
template <typename Body>
void withOperator(BinaryOp op, Body body)
{
    switch (op) {
    case BinaryOp::Add: body(AddOp()); break;
    case BinaryOp::Sub: body(SubOp()); break;
    case BinaryOp::Multiply: body(MultiplyOp()); break;
    case BinaryOp::Divide: body(DivideOp()); break;
    }
}

} // namespace

float applyScalars(BinaryOp op, float a, float b)
{
    float result = 0.0f;
    withOperator(op, [&](auto f) { result = f(a, b); });
    return result;
}

void applyArrays(BinaryOp op, float* d, const float* a, const float* b, std::size_t n)
{
    withOperator(op, [=](auto f) { arraysLoop(f, d, a, b, n); });
}

void applyArrayScalar(BinaryOp op, float* d, const float* a, float b, std::size_t n)
{
    withOperator(op, [=](auto f) { arrayScalarLoop(f, d, a, b, n); });
}

void applyScalarArray(BinaryOp op, float* d, float a, const float* b, std::size_t n)
{
    withOperator(op, [=](auto f) { scalarArrayLoop(f, d, a, b, n); });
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

double sumArray(const float* a, std::size_t n)
{
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        total += a[i];
    return total;
}

} // namespace refcore
