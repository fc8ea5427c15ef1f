// convolve: the definition, its orientation, the border, the destination
// being the source, and kernels of every size.
#include "CoreFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace refcore_test {
namespace {

// The definition, term by term: d(x, y) = sum over j, i of
// k[j * n + i] * a(x + i - c, y + j - c), outside reading 0.
std::vector<float> referenceConvolution(const float* a, int width, int height, const std::vector<float>& k, int n)
{
    std::vector<float> d(static_cast<std::size_t>(width * height));
    const int c = n / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float total = 0.0f;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const int sx = x + i - c;
                    const int sy = y + j - c;
                    const bool inside = sx >= 0 && sx < width && sy >= 0 && sy < height;
                    total += k[static_cast<std::size_t>(j * n + i)] * (inside ? a[sy * width + sx] : 0.0f);
                }
            d[static_cast<std::size_t>(y * width + x)] = total;
        }
    return d;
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

class RefcoreConvolveShapes : public CoreFixture, public testing::WithParamInterface<Shape> {};

// Every kernel size, on registers wider and narrower than the kernel, matches
// the definition bit for bit, into another register and in place.
TEST_P(RefcoreConvolveShapes, MatchesTheDefinitionIntoAnotherRegisterAndInPlace)
{
    const Shape shape = GetParam();
    const int n = shape.kernelSize;
    const std::size_t count = shape.width * shape.height;
    const int32_t source = addRegister(shape.width, shape.height);
    const int32_t target = addRegister(shape.width, shape.height, 123.0f);
    std::srand(static_cast<unsigned>(n * 1000 + shape.width * 10 + shape.height));
    for (std::size_t i = 0; i < count; ++i)
        data(source)[i] = static_cast<float>(std::rand() % 2001 - 1000) / 7.0f;
    std::vector<float> coefficients(static_cast<std::size_t>(n * n));
    for (float& coefficient : coefficients)
        coefficient = static_cast<float>(std::rand() % 201 - 100) / 13.0f;
    const int32_t k = addKernel(n, coefficients);
    const std::vector<float> expected = referenceConvolution(data(source), static_cast<int>(shape.width),
                                                             static_cast<int>(shape.height), coefficients, n);

    run("convolve", {reg(target), reg(source), kernel(k)});
    ASSERT_FALSE(bResourceError());
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(data(target)[i], expected[i]) << "element " << i;

    run("convolve", {reg(source), reg(source), kernel(k)});
    ASSERT_FALSE(bResourceError());
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(data(source)[i], expected[i]) << "in place, element " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, RefcoreConvolveShapes,
                         testing::Values(Shape{3, 17, 9}, Shape{5, 19, 11}, Shape{3, 2, 2}, Shape{5, 4, 7},
                                         Shape{5, 1, 1}, Shape{1, 5, 3}, Shape{2, 6, 5}, Shape{4, 9, 8},
                                         Shape{7, 12, 10}, Shape{3, 3, 40}),
                         [](const testing::TestParamInfo<Shape>& info) {
                             const Shape& s = info.param;
                             return "k" + std::to_string(s.kernelSize) + "_" + std::to_string(s.width) + "x" +
                                    std::to_string(s.height);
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
