// cArray storage and bounds, kernels and variables.
#include "Array.h"
#include "Kernel.h"
#include "Variable.h"

#include <gtest/gtest.h>

#include <cstdint>

// Width 5 and height 3 give 15 cells, and the cell (x, y) is at y * 5 + x, so (4, 2) is cell 14.
// Get(2, 4) asks for row 4 of 3 and reads 0.
TEST(ArrayTest, StorageIsAlignedAndAddressedRowMajor)
{
    cArray array(5, 3);
    ASSERT_NE(array.GetData(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.GetData()) % 16, 0u);
    EXPECT_EQ(array.GetSize(), 15u);
    array.Clear();
    array.GetData()[2 * 5 + 4] = 7.5f;
    EXPECT_EQ(array.Get(4, 2), 7.5f);
    EXPECT_EQ(array.Get(2, 4), 0.0f);
}

struct cGetCase {
    uint32_t x;
    uint32_t y;
};

std::ostream& operator<<(std::ostream& out, const cGetCase& c)
{
    return out << c.x << "_" << c.y;
}

// Every cell holds 9, so a read of 0 can only come from a coordinate being rejected. The cases are
// one past each edge and values wrapped from -1.
class ArrayGetOutside : public ::testing::TestWithParam<cGetCase> {};

TEST_P(ArrayGetOutside, ReadsZero)
{
    cArray array(4, 2);
    for (size_t i = 0; i < array.GetSize(); ++i) {
        array.GetData()[i] = 9.0f;
    }
    EXPECT_EQ(array.Get(GetParam().x, GetParam().y), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Coordinates, ArrayGetOutside,
                         ::testing::Values(cGetCase{4, 0}, cGetCase{0, 2},
                                           cGetCase{static_cast<uint32_t>(-1), 0},
                                           cGetCase{0, static_cast<uint32_t>(-1)},
                                           cGetCase{0xFFFFFFFFu, 0xFFFFFFFFu}));

// A width of 0 leaves no storage, yet Clear and Get still work.
TEST(ArrayTest, ArrayWithoutStorageReadsZeroAndClearsNothing)
{
    cArray empty(0, 7);
    EXPECT_EQ(empty.GetData(), nullptr);
    empty.Clear();
    EXPECT_EQ(empty.Get(0, 0), 0.0f);
}

// Create(5) replaces the 3 x 3 coefficients with 25 zeros, so the 2 written to cell 4 is gone.
TEST(KernelTest, CreateReplacesTheCoefficientsWithZeros)
{
    cKernel kernel(3);
    EXPECT_EQ(kernel.size, 3);
    EXPECT_EQ(kernel.coefficients->GetWidth(), 3u);
    kernel.coefficients->GetData()[4] = 2.0f;
    kernel.Create(5);
    EXPECT_EQ(kernel.size, 5);
    ASSERT_EQ(kernel.coefficients->GetSize(), 25u);
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(kernel.coefficients->GetData()[i], 0.0f);
    }
}

// SetName keeps its own copy, so changing the caller's string leaves the name as it was. A name
// like "t_2^" is hidden from the grid, and renaming to "gain" shows the variable again.
TEST(VariableTest, NameIsOwnedAndMacroLocalNamesAreHidden)
{
    cVariable variable;
    EXPECT_EQ(variable.value, 0.0f);
    EXPECT_EQ(variable.GetName(), "");
    EXPECT_TRUE(variable.IsShownInGrid());
    std::string name = "t_2^";
    variable.SetName(name);
    name[0] = 'x';
    EXPECT_STREQ(variable.name, "t_2^");
    EXPECT_FALSE(variable.IsShownInGrid());
    variable.SetName("gain");
    EXPECT_TRUE(variable.IsShownInGrid());
}
