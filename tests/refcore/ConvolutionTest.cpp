// convolve: the definition, its orientation, the border, the destination
// being the source, and kernels of every size, on every instruction-set path
// this machine runs.
#include "CoreFixture.h"
#include "CoreState.h"
#include "SimdLevel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace refcore_test {
namespace {

// The definition, term by term: d(x, y) = sum over j, i of
// k[j * n + i] * a(x + i - c, y + j - c), outside reading 0, with `Term`
// adding one product to the running total, in float or in double.
template <typename Term, typename Total = decltype(std::declval<Term>()(0.0f, 0.0f, 0.0f))>
std::vector<Total> referenceConvolution(Term term, const float* a, int width, int height, const std::vector<float>& k,
                                        int n)
{
    std::vector<Total> d(static_cast<std::size_t>(width * height));
    const int c = n / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Total total = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const int sx = x + i - c;
                    const int sy = y + j - c;
                    const bool inside = sx >= 0 && sx < width && sy >= 0 && sy < height;
                    total = term(total, k[static_cast<std::size_t>(j * n + i)], inside ? a[sy * width + sx] : 0.0f);
                }
            d[static_cast<std::size_t>(y * width + x)] = total;
        }
    return d;
}

// The SSE2 path rounds each product, then the sum; the fused paths (AVX2 +
// FMA, AVX-512) round once per term. (This file is built without contraction
// of a * b + c.)
float roundedTerm(float total, float k, float a)
{
    return total + k * a;
}

float fusedTerm(float total, float k, float a)
{
    return std::fma(k, a, total);
}

using RefcoreConvolve = CoreFixture;

TEST_F(RefcoreConvolve, KernelIsReadRowMajorWithTheCentreAtHalfItsSize)
{
    // Only k(2, 1) is set: d(x, y) = a(x + 1, y), the image moves one column left.
    const int32_t source = addRegister(4, 3);
    const int32_t target = addRegister(4, 3);
    for (int i = 0; i < 12; ++i)
        data(source)[i] = static_cast<float>(i + 1);
    const int32_t shift = addKernel(3, {0, 0, 0, 0, 0, 1, 0, 0, 0});
    run("convolve", {reg(target), reg(source), kernel(shift)});
    EXPECT_FALSE(bResourceError());
    EXPECT_TRUE(registerRecord(target).dirty);
    const float expected[12] = {2, 3, 4, 0, 6, 7, 8, 0, 10, 11, 12, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(data(target)[i], expected[i]) << "element " << i;
}

TEST_F(RefcoreConvolve, BoxKernelCountsOnlyNeighboursInsideTheSource)
{
    const int32_t ones = addRegister(3, 3, 1.0f);
    const int32_t target = addRegister(3, 3);
    const int32_t box = addKernel(3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    run("convolve", {reg(target), reg(ones), kernel(box)});
    const float expected[9] = {4, 6, 4, 6, 9, 6, 4, 6, 4};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(data(target)[i], expected[i]) << "element " << i;
}

struct Shape {
    int kernelSize;
    uint32_t width;
    uint32_t height;
};

const char* pathName(refcore::SimdLevel level)
{
    switch (level) {
    case refcore::SimdLevel::Sse2: return "Sse2";
    case refcore::SimdLevel::Avx2Fma: return "Avx2Fma";
    case refcore::SimdLevel::Avx512: return "Avx512";
    }
    return "";
}

const auto kEveryPath =
    testing::Values(refcore::SimdLevel::Sse2, refcore::SimdLevel::Avx2Fma, refcore::SimdLevel::Avx512);

// Runs the test on one instruction-set path, when this machine has it.
class PathFixture : public CoreFixture {
protected:
    void usePath(refcore::SimdLevel level)
    {
        if (level > refcore::detectSimdLevel())
            GTEST_SKIP() << "this processor lacks the instructions of " << pathName(level);
        refcore::gCore.simdLevel = level;
    }
    void TearDown() override
    {
        refcore::gCore.simdLevel = refcore::detectSimdLevel();
        CoreFixture::TearDown();
    }
};

std::vector<float> pathReference(refcore::SimdLevel level, const float* a, int width, int height,
                                 const std::vector<float>& k, int n)
{
    return level >= refcore::SimdLevel::Avx2Fma ? referenceConvolution(fusedTerm, a, width, height, k, n)
                                                : referenceConvolution(roundedTerm, a, width, height, k, n);
}

// Bit for bit, NaN matching NaN.
bool sameFloat(float a, float b)
{
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

class RefcoreConvolveShapes : public PathFixture,
                              public testing::WithParamInterface<std::tuple<Shape, refcore::SimdLevel>> {};

// Every kernel size, on registers wider and narrower than the kernel and a
// vector, with rows that end inside a vector, on every path:
// - within n x n x 2^-23 of the sum of |k x a| of the exact result, the bound
//   of a float sum of n x n products, however the terms are rounded;
// - bit for bit the path's own order of rounding, so that the vector code,
//   the border and the row ends all compute each pixel the same way;
// into another register and in place.
TEST_P(RefcoreConvolveShapes, MatchesTheDefinitionOnEveryPathIntoAnotherRegisterAndInPlace)
{
    const auto [shape, level] = GetParam();
    usePath(level);
    const int n = shape.kernelSize;
    const int width = static_cast<int>(shape.width);
    const int height = static_cast<int>(shape.height);
    const std::size_t count = shape.width * shape.height;
    const int32_t source = addRegister(shape.width, shape.height);
    const int32_t target = addRegister(shape.width, shape.height, 123.0f);
    std::srand(static_cast<unsigned>(n * 1000 + width * 10 + height));
    for (std::size_t i = 0; i < count; ++i)
        data(source)[i] = static_cast<float>(std::rand() % 2001 - 1000) / 7.0f;
    std::vector<float> coefficients(static_cast<std::size_t>(n * n));
    // A quarter of the coefficients 0, as in common kernels.
    for (float& coefficient : coefficients)
        coefficient = std::rand() % 4 == 0 ? 0.0f : static_cast<float>(std::rand() % 201 - 100) / 13.0f;
    const int32_t k = addKernel(n, coefficients);
    const std::vector<float> expected = pathReference(level, data(source), width, height, coefficients, n);

    // The exact result and the size of its terms, in double.
    const auto term = [](double total, float c, float a) { return total + static_cast<double>(c) * a; };
    const auto magnitude = [](double total, float c, float a) { return total + std::fabs(static_cast<double>(c) * a); };
    const std::vector<double> exact = referenceConvolution(term, data(source), width, height, coefficients, n);
    const std::vector<double> size = referenceConvolution(magnitude, data(source), width, height, coefficients, n);
    const double tolerance = n * n * std::ldexp(1.0, -23);

    run("convolve", {reg(target), reg(source), kernel(k)});
    ASSERT_FALSE(bResourceError());
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_LE(std::fabs(data(target)[i] - exact[i]), tolerance * size[i]) << "element " << i;
        ASSERT_TRUE(sameFloat(data(target)[i], expected[i]))
            << "element " << i << ": " << data(target)[i] << " against " << expected[i];
    }

    run("convolve", {reg(source), reg(source), kernel(k)});
    ASSERT_FALSE(bResourceError());
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(sameFloat(data(source)[i], expected[i])) << "in place, element " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RefcoreConvolveShapes,
    testing::Combine(testing::Values(Shape{3, 17, 9}, Shape{5, 19, 11}, Shape{3, 2, 2}, Shape{5, 4, 7},
                                     Shape{5, 1, 1}, Shape{1, 5, 3}, Shape{2, 6, 5}, Shape{4, 9, 8},
                                     Shape{7, 12, 10}, Shape{3, 3, 40}, Shape{3, 8, 3}, Shape{3, 45, 7},
                                     Shape{5, 70, 6}, Shape{5, 16, 5}, Shape{9, 41, 12}, Shape{3, 100, 9},
                                     Shape{5, 33, 13}),
                     kEveryPath),
    [](const testing::TestParamInfo<std::tuple<Shape, refcore::SimdLevel>>& info) {
        const Shape& s = std::get<0>(info.param);
        return std::string(pathName(std::get<1>(info.param))) + "_k" + std::to_string(s.kernelSize) + "_" +
               std::to_string(s.width) + "x" + std::to_string(s.height);
    });

class RefcoreConvolvePaths : public PathFixture, public testing::WithParamInterface<refcore::SimdLevel> {};

// A NaN and an infinity spread to every pixel whose neighbourhood holds them,
// through zero coefficients too (0 x inf is NaN), as the definition says.
TEST_P(RefcoreConvolvePaths, NonFiniteSourceValuesSpreadAsInTheDefinition)
{
    const refcore::SimdLevel level = GetParam();
    usePath(level);
    const int width = 20;
    const int height = 6;
    const int32_t source = addRegister(width, height, 1.5f);
    const int32_t target = addRegister(width, height);
    data(source)[2 * width + 0] = std::numeric_limits<float>::quiet_NaN();
    data(source)[4 * width + 13] = std::numeric_limits<float>::infinity();
    const std::vector<float> coefficients = {0, 1, 0, -1, 0, 2, 0, 0, 0.5f};
    const int32_t k = addKernel(3, coefficients);
    const std::vector<float> expected = pathReference(level, data(source), width, height, coefficients, 3);
    run("convolve", {reg(target), reg(source), kernel(k)});
    for (int i = 0; i < width * height; ++i)
        EXPECT_TRUE(sameFloat(data(target)[i], expected[static_cast<std::size_t>(i)])) << "element " << i;
    EXPECT_TRUE(std::isnan(data(target)[1 * width + 1])) << "0 x NaN";
}

INSTANTIATE_TEST_SUITE_P(Paths, RefcoreConvolvePaths, kEveryPath,
                         [](const testing::TestParamInfo<refcore::SimdLevel>& info) {
                             return std::string(pathName(info.param));
                         });

TEST_F(RefcoreConvolve, KernelOfSizeZeroGivesZeros)
{
    const int32_t source = addRegister(3, 3, 5.0f);
    const int32_t target = addRegister(3, 3, 5.0f);
    const int32_t empty = addKernelWithStorage(0, 0, 0);
    run("convolve", {reg(target), reg(source), kernel(empty)});
    EXPECT_FALSE(bResourceError());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(data(target)[i], 0.0f);
}

} // namespace
} // namespace refcore_test
