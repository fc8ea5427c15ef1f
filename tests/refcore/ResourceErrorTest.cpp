// Missing resources: every kind of bad operand leaves records and requests
// untouched and sets bResourceError until the next Simulate.
#include "CoreFixture.h"

#include <limits>

namespace refcore_test {
namespace {

// The fixture knows every record's contents, so each bad instruction can be checked for having
// changed nothing.
class RefcoreResourceErrors : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        image = addRegister(3, 3, 1.0f);
        other = addRegister(3, 3, 2.0f);
        scalar = addVariable(5.0f);
        box = addKernel(3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
        // A kernel whose declared size does not fit its storage, used by the convolve case.
        tooBig = addKernelWithStorage(5, 3, 3); // claims 5 x 5 in 3 x 3 of storage
        text = addString("hello");
        // Adding records marks them dirty. Clearing the marks lets expectNothingChanged detect any
        // new one.
        clearDirty();
    }

    void expectNothingChanged()
    {
        // ASSERT_EQ here returns only from this helper, after the first differing cell.
        for (int i = 0; i < 9; ++i) {
            ASSERT_EQ(data(image)[i], 1.0f);
            ASSERT_EQ(data(other)[i], 2.0f);
        }
        EXPECT_EQ(value(scalar), 5.0f);
        EXPECT_FALSE(registerRecord(image).dirty);
        EXPECT_FALSE(registerRecord(image).colour);
        EXPECT_FALSE(interrupt());
        EXPECT_FALSE(bRedrawReg());
        EXPECT_FALSE(bEndProgram());
        for (float slider : io.value)
            EXPECT_EQ(slider, 0.0f);
    }

    int32_t image = 0;
    int32_t other = 0;
    int32_t scalar = 0;
    int32_t box = 0;
    int32_t tooBig = 0;
    int32_t text = 0;
};

struct BadCase {
    const char* what;
    const char* name;
    std::vector<CoreOperand> operands;
};

TEST_F(RefcoreResourceErrors, EveryBadOperandIsAMissingResource)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 50 lies beyond every record the fixture adds, so it is a missing index of every kind.
    const int32_t missing = 50;
    // Slider 19 is readable, as the interrupt tests show, so 20 and -1 fall outside the block.
    // Comparison code 6 is outside the codes the check knows.
    const BadCase cases[] = {
        {"unknown instruction", "frobnicate", {variable(scalar), number(1)}},
        {"variable index", "load", {variable(missing), number(1)}},
        {"source variable index", "load", {variable(scalar), variable(missing)}},
        {"negative variable index", "add", {variable(scalar), variable(-1), number(1)}},
        {"register index", "add", {reg(missing), reg(image), reg(image)}},
        {"negative register index", "load", {reg(-1), number(0)}},
        {"source register index", "sub", {reg(image), reg(image), reg(missing)}},
        {"kernel as a source", "add", {reg(image), kernel(box), reg(image)}},
        {"string as a scalar", "multiply", {variable(scalar), string(text), number(1)}},
        {"label as a destination", "load", {label(0), number(1)}},
        {"number as a destination", "load", {number(1), number(1)}},
        {"missing operand", "divide", {variable(scalar), number(1)}},
        {"kernel index", "convolve", {reg(image), reg(other), kernel(missing)}},
        {"kernel larger than its storage", "convolve", {reg(image), reg(other), kernel(tooBig)}},
        {"register as a kernel", "convolve", {reg(image), reg(other), reg(other)}},
        {"variable as a convolution source", "convolve", {reg(image), variable(scalar), kernel(box)}},
        {"register as the sum's destination", "sum", {reg(image), reg(other)}},
        {"register index in get", "get", {variable(scalar), reg(missing), number(0), number(0)}},
        {"string as a coordinate", "set", {reg(image), string(text), number(0), number(9)}},
        {"number as a jump target", "jump", {number(3)}},
        {"negative jump target", "jump", {label(-1)}},
        {"number as a comparison", "if", {variable(scalar), number(0), number(1)}},
        {"unknown comparison code", "check", {variable(scalar), equality(6), number(1)}},
        {"register index in show", "show", {reg(missing)}},
        {"variable in redraw", "redraw", {variable(scalar)}},
        {"register index in mono", "mono", {reg(missing)}},
        {"plane index in colour", "colour", {reg(image), reg(other), reg(missing), reg(other)}},
        {"register in numeric_x", "numeric_x", {reg(image)}},
        {"slider 20", "slider", {variable(scalar), number(20)}},
        {"slider -1", "slider", {variable(scalar), number(-1)}},
        {"slider NaN", "set_slider", {number(nan), number(1)}},
        {"set_slider 20", "set_slider", {number(20), number(1)}},
        {"string index", "message", {string(missing)}},
        {"number as a message", "message", {number(0)}},
        {"version of a register", "version", {reg(image)}},
        {"module with none linked", "module", {variable(scalar), number(0), number(1)}},
    };
    // The tick that follows each case raises no error of its own, so it shows the flag lasting
    // only until the next Simulate.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.name, c.operands);
        EXPECT_TRUE(bResourceError());
        expectNothingChanged();
        run("tick");
        EXPECT_FALSE(bResourceError()) << "cleared by the next Simulate";
    }
}

TEST_F(RefcoreResourceErrors, RegisterWithoutStorageIsAMissingResource)
{
    // A register may lack storage in two ways: its array has no data, or it has no array record at
    // all. Each is tried as a fill destination, as a source and as a sum input.
    const int32_t broken = addRegister(4, 4);
    registerRecord(broken).data->data = nullptr;
    const int32_t noArray = addRegister(4, 4);
    registerRecord(noArray).data = nullptr;
    for (int32_t index : {broken, noArray}) {
        for (const BadCase& c : {BadCase{"fill", "load", {reg(index), number(1)}},
                                 BadCase{"source", "add", {reg(image), reg(index), number(1)}},
                                 BadCase{"sum", "sum", {variable(scalar), reg(index)}}}) {
            SCOPED_TRACE(testing::Message() << c.what << " of register " << index);
            run(c.name, c.operands);
            EXPECT_TRUE(bResourceError());
            expectNothingChanged();
        }
    }
    // The simulator draws colour planes from their array records.
    run("colour", {reg(image), reg(noArray), reg(other), reg(other)});
    EXPECT_TRUE(bResourceError());
    expectNothingChanged();
}

TEST_F(RefcoreResourceErrors, SlidersNeedTheLinkedBlock)
{
    // With no linked block, reading and setting a slider both fail, and set_slider raises no
    // request.
    ConnectIO(nullptr);
    run("slider", {variable(scalar), number(0)});
    EXPECT_TRUE(bResourceError());
    run("set_slider", {number(0), number(1)});
    EXPECT_TRUE(bResourceError());
    EXPECT_FALSE(interrupt());
}

TEST_F(RefcoreResourceErrors, SafeModeOffChecksAsWell)
{
    // Register 7 does not exist in either configuration, and both flag it.
    Configure(0);
    run("load", {reg(7), number(1)});
    EXPECT_TRUE(bResourceError());
    Configure(1);
    run("load", {reg(7), number(1)});
    EXPECT_TRUE(bResourceError());
    expectNothingChanged();
}

} // namespace
} // namespace refcore_test
