// load, add, sub, multiply, divide, sum, get and set on variables and registers.
#include "CoreFixture.h"
#include "CoreState.h"
#include "SimdLevel.h"

#include <cmath>
#include <limits>
#include <vector>

namespace refcore_test {
namespace {

// Runs each test on every instruction-set path this machine has; every path
// must give the same bits.
class RefcoreArithmetic : public CoreFixture {
protected:
    // Sse2 is always listed, and Avx2Fma is added only when detection reports that level or
    // higher. Avx512 is never run as a path of its own here.
    static std::vector<refcore::SimdLevel> pathsOfThisMachine()
    {
        std::vector<refcore::SimdLevel> paths = {refcore::SimdLevel::Sse2};
        if (refcore::detectSimdLevel() >= refcore::SimdLevel::Avx2Fma)
            paths.push_back(refcore::SimdLevel::Avx2Fma);
        return paths;
    }
    void TearDown() override
    {
        // The tests write gCore.simdLevel directly, so the detected level is put back here;
        // otherwise the next test would inherit the last path run.
        refcore::gCore.simdLevel = refcore::detectSimdLevel();
        CoreFixture::TearDown();
    }
};

// One binary command, its two operands and the exact IEEE result it must store.
struct ScalarCase {
    const char* name;
    float a;
    float b;
    float expected;
};

TEST_F(RefcoreArithmetic, ScalarArithmeticStoresIeeeResultsInTheVariable)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Division by zero keeps the sign of the dividend: 1/0 gives +inf and −1/0 gives −inf. These
    // results must still leave bResourceError false.
    const ScalarCase cases[] = {
        {"add", 2.0f, 3.5f, 5.5f},      {"sub", 2.0f, 3.5f, -1.5f},   {"multiply", -2.0f, 3.5f, -7.0f},
        {"divide", 3.0f, 2.0f, 1.5f},   {"divide", 1.0f, 0.0f, inf},  {"divide", -1.0f, 0.0f, -inf},
    };
    const int32_t result = addVariable();
    const int32_t left = addVariable();
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.name);
        value(left) = c.a;
        // One operand from a variable, one a number.
        run(c.name, {variable(result), variable(left), number(c.b)});
        EXPECT_FALSE(bResourceError());
        EXPECT_EQ(value(result), c.expected);
    }
    // 0/0 is checked on its own because NaN never compares equal, so EXPECT_EQ could not check it.
    run("divide", {variable(result), number(0.0f), number(0.0f)});
    EXPECT_TRUE(std::isnan(value(result)));
}

enum class Kind { Register, Scalar };

// Kind picks whether each operand is a register or a scalar, and op is the plain float operation
// each element is checked against.
struct RegisterCase {
    const char* name;
    Kind a;
    Kind b;
    float (*op)(float, float);
};

float addOp(float a, float b) { return a + b; }
float subOp(float a, float b) { return a - b; }
float mulOp(float a, float b) { return a * b; }
float divOp(float a, float b) { return a / b; }

TEST_F(RefcoreArithmetic, RegisterArithmeticWorksElementWiseForEveryOperandMix)
{
    const RegisterCase cases[] = {
        {"add", Kind::Register, Kind::Register, addOp},      {"sub", Kind::Register, Kind::Scalar, subOp},
        {"multiply", Kind::Scalar, Kind::Register, mulOp},   {"divide", Kind::Register, Kind::Register, divOp},
        {"divide", Kind::Scalar, Kind::Register, divOp},     {"sub", Kind::Scalar, Kind::Scalar, subOp},
    };
    // 23 x 3 so that the vector loops of every width also run their remainder.
    const uint32_t width = 23;
    const uint32_t height = 3;
    // 23 × 3 gives n = 69 elements.
    const std::size_t n = width * height;
    const int32_t a = addRegister(width, height);
    const int32_t b = addRegister(width, height);
    const int32_t d = addRegister(width, height, -99.0f);
    const int32_t scalarA = addVariable(2.5f);
    for (std::size_t i = 0; i < n; ++i) {
        // a runs from −5 to 63, crossing zero. b cycles through 0.5, 1.5, 2.5 and 3.5, so a divide
        // by b never meets zero.
        data(a)[i] = static_cast<float>(i) - 5.0f;
        data(b)[i] = static_cast<float>(i % 4) + 0.5f;
    }
    for (const refcore::SimdLevel path : pathsOfThisMachine()) {
        for (const RegisterCase& c : cases) {
            refcore::gCore.simdLevel = path;
            SCOPED_TRACE(std::string(c.name) + (c.a == Kind::Register ? " R" : " S") + (c.b == Kind::Register ? "R" : "S") +
                         " on path " + std::to_string(static_cast<int>(path)));
            // The dirty flags are reset before each case, so the checks below see only what this
            // run marked.
            clearDirty();
            const CoreOperand left = c.a == Kind::Register ? reg(a) : variable(scalarA);
            const CoreOperand right = c.b == Kind::Register ? reg(b) : number(-1.5f);
            run(c.name, {reg(d), left, right});
            EXPECT_FALSE(bResourceError());
            // Only the destination may be marked: d must be dirty, and the source a must not be.
            EXPECT_TRUE(registerRecord(d).dirty);
            EXPECT_FALSE(registerRecord(a).dirty);
            for (std::size_t i = 0; i < n; ++i) {
                // Scalar operands stand in for every element, as 2.5 from the variable and −1.5
                // from the literal.
                const float x = c.a == Kind::Register ? data(a)[i] : 2.5f;
                const float y = c.b == Kind::Register ? data(b)[i] : -1.5f;
                // The comparison is exact, so every path must give the same float as scalar
                // arithmetic. ASSERT ends the whole test at the first mismatch.
                ASSERT_EQ(data(d)[i], c.op(x, y)) << "element " << i;
            }
        }
    }
}

TEST_F(RefcoreArithmetic, DestinationMayBeOneOfTheSources)
{
    const int32_t a = addRegister(5, 5, 3.0f);
    const int32_t b = addRegister(5, 5, 4.0f);
    // a becomes 3 × 4 = 12 and then 12 + 12 = 24, which holds only if each element's sources are
    // read before that element is overwritten.
    run("multiply", {reg(a), reg(a), reg(b)});
    run("add", {reg(a), reg(a), reg(a)});
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(data(a)[i], 24.0f);
}

TEST_F(RefcoreArithmetic, LoadCopiesScalarsAndFillsOrCopiesRegisters)
{
    const int32_t x = addVariable();
    const int32_t y = addVariable(-4.25f);
    run("load", {variable(x), number(3.0f)});
    EXPECT_EQ(value(x), 3.0f);
    run("load", {variable(x), variable(y)});
    EXPECT_EQ(value(x), -4.25f);

    const int32_t source = addRegister(4, 2);
    const int32_t target = addRegister(4, 2);
    // Loading a scalar into a register fills all 8 elements with −4.25 and marks the register
    // dirty.
    run("load", {reg(source), variable(y)});
    EXPECT_TRUE(registerRecord(source).dirty);
    // Changing one element shows that the register-to-register load copies element by element
    // rather than refilling from the scalar.
    data(source)[5] = 1.0f;
    clearDirty();
    run("load", {reg(target), reg(source)});
    EXPECT_TRUE(registerRecord(target).dirty);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(data(target)[i], i == 5 ? 1.0f : -4.25f);
    EXPECT_FALSE(bResourceError());
}

TEST_F(RefcoreArithmetic, RegistersOfDifferentSizesRaiseTheSizeErrorAndWriteNothing)
{
    const int32_t small = addRegister(4, 4, 1.0f);
    // 4 × 4 and 8 × 2 both hold 16 elements, so matching element counts are not enough; the shapes
    // have to match.
    const int32_t wide = addRegister(8, 2, 2.0f); // same element count, other shape
    const int32_t kernelIndex = addKernel(1, {1.0f});
    struct Case {
        const char* name;
        std::vector<CoreOperand> operands;
    };
    const Case cases[] = {
        {"load", {reg(small), reg(wide)}},
        {"add", {reg(small), reg(small), reg(wide)}},
        {"divide", {reg(small), number(1.0f), reg(wide)}},
        {"convolve", {reg(small), reg(wide), kernel(kernelIndex)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The interrupt and dirty flags are cleared before each case, so a size error left from
        // the previous case cannot pass this one.
        ClearInterrupt();
        clearDirty();
        run(c.name, c.operands);
        EXPECT_FALSE(bResourceError());
        EXPECT_TRUE(interrupt());
        EXPECT_EQ(interrupt_id(), RegisterSizeError);
        EXPECT_FALSE(registerRecord(small).dirty);
        // small is the destination in every case, so it must keep its fill of 1.0.
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(data(small)[i], 1.0f);
    }
}

TEST_F(RefcoreArithmetic, SumAddsEveryElement)
{
    const int32_t total = addVariable();
    const int32_t source = addRegister(3, 2);
    // 1 + 2 + … + 6 = 21.
    for (int i = 0; i < 6; ++i)
        data(source)[i] = static_cast<float>(i + 1);
    run("sum", {variable(total), reg(source)});
    EXPECT_EQ(value(total), 21.0f);

    // A 0 × 0 register has no elements, so sum stores 0 without a resource error.
    const int32_t empty = addRegister(0, 0);
    run("sum", {variable(total), reg(empty)});
    EXPECT_EQ(value(total), 0.0f);
    EXPECT_FALSE(bResourceError());
}

TEST_F(RefcoreArithmetic, SumAddsInDoubleOverBlocksAndTheirRemainder)
{
    // 2^24 + 1 is not a float: a float total would stay at 2^24 and drop
    // every 1. 37 x 5 elements leave a remainder after whole blocks.
    const int32_t total = addVariable();
    // The register has 37 × 5 = 185 elements: element 0 holds 2^24, element 184 holds 3, and the
    // other 183 hold 1.
    const int32_t source = addRegister(37, 5, 1.0f);
    data(source)[0] = 16777216.0f;
    data(source)[184] = 3.0f;
    for (const refcore::SimdLevel path : pathsOfThisMachine()) {
        refcore::gCore.simdLevel = path;
        run("sum", {variable(total), reg(source)});
        EXPECT_EQ(value(total), 16777402.0f) << "path " << static_cast<int>(path); // 2^24 + 183 ones + 3
    }
}

TEST_F(RefcoreArithmetic, GetReadsOneElementAndZeroOutsideTheRegister)
{
    const int32_t result = addVariable();
    const int32_t source = addRegister(3, 2);
    for (int i = 0; i < 6; ++i)
        data(source)[i] = static_cast<float>(10 + i);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        float y;
        float expected;
    };
    // Coordinates are truncated toward zero, so (1.9, 0.5) reads (1, 0), which is index 1 and
    // value 11. (2, 1) reads index 1 × 3 + 2 = 5, value 15. Coordinates that are out of range,
    // negative, NaN or huge all give 0.
    const Case cases[] = {
        {0, 0, 10}, {2, 1, 15}, {1.9f, 0.5f, 11}, // truncated toward zero
        {3, 0, 0},  {0, 2, 0},  {-1, 0, 0},       {0, -1, 0}, {nan, 0, 0}, {1e30f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        // The result is preset to −1, so a get that wrote nothing would show up as −1 rather than
        // as a leftover 0.
        value(result) = -1.0f;
        run("get", {variable(result), reg(source), number(c.x), number(c.y)});
        EXPECT_FALSE(bResourceError());
        EXPECT_EQ(value(result), c.expected);
    }
}

TEST_F(RefcoreArithmetic, SetWritesOneElementAndNothingOutsideTheRegister)
{
    const int32_t target = addRegister(3, 2);
    const int32_t column = addVariable(2.0f);
    // Column 2, row 1 of a register 3 wide is index 1 × 3 + 2 = 5.
    run("set", {reg(target), variable(column), number(1.0f), number(7.5f)});
    EXPECT_TRUE(registerRecord(target).dirty);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(data(target)[i], i == 5 ? 7.5f : 0.0f);

    // x = 3 is one past the last column, −1 is before the first, and infinity is beyond any width.
    // None of them may write an element or mark the register dirty.
    for (float x : {3.0f, -1.0f, std::numeric_limits<float>::infinity()}) {
        clearDirty();
        run("set", {reg(target), number(x), number(0.0f), number(9.0f)});
        EXPECT_FALSE(bResourceError());
        EXPECT_FALSE(registerRecord(target).dirty);
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(data(target)[i], i == 5 ? 7.5f : 0.0f);
}

} // namespace
} // namespace refcore_test
