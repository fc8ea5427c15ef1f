// Requests to the simulator: each interrupt id with its argument, one pending
// request at a time, sliders, redraw, colour planes and the tick-tock log.
#include "CoreFixture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

namespace refcore_test {
namespace {

using RefcoreInterrupts = CoreFixture;

// Each case runs one instruction at index 4 and checks the request it leaves pending: its id, and
// its data as the instruction's argument converted to an integer, or the index of the register or
// string it names.
TEST_F(RefcoreInterrupts, EachRequestRaisesItsIdWithItsArgument)
{
    addRegister(2, 2);
    // The first register is added so that the shown one has a non-zero index, which lets the data
    // check tell its index apart from the zero data left by ClearInterrupt.
    const int32_t shown = addRegister(2, 2);
    const int32_t negative = addVariable(-3.0f);
    addString("first");
    // As with the registers, the first string is added so that the message data is a non-zero
    // string index.
    const int32_t text = addString("second");
    struct Case {
        const char* name;
        std::vector<CoreOperand> operands;
        int32_t id;
        int64_t data;
    };
    // The numeric origins cut 7.9 to 7, give 0 for NaN and saturate 1e20 to the int32 maximum. The
    // view turns off only for exactly zero, so -0.5 turns it on. set_slider raises with the slider
    // index 3 as its data. Version 1.5 is too old while version 1 passes, and the check 1 == 2
    // fails.
    const Case cases[] = {
        {"breakpoint", {number(0)}, Breakpoint, 0},
        {"refresh", {number(0)}, RefreshVariables, 0},
        {"show", {reg(shown)}, ShowRegister, shown},
        {"tile", {number(0)}, TileViewers, 0},
        {"numeric_x", {number(7.9f)}, NumericOriginX, 7},
        {"numeric_y", {variable(negative)}, NumericOriginY, -3},
        {"numeric_x", {number(std::numeric_limits<float>::quiet_NaN())}, NumericOriginX, 0},
        {"numeric_y", {number(1e20f)}, NumericOriginY, std::numeric_limits<int32_t>::max()},
        {"numeric_view", {number(0)}, NumericViewOff, 0},
        {"numeric_view", {number(-0.5f)}, NumericViewOn, 0},
        {"set_slider", {number(3), number(42.5f)}, SetSlider, 3},
        {"version", {number(1.5f)}, VersionTooOld, 0},
        {"check", {number(1), equality(EQUALITY_EQUAL), number(2)}, VariableCheckFailed, 0},
        {"message", {string(text)}, ShowMessage, text},
    };
    // The stopper of Run To at the next index keeps the instruction's own
    // request pending in place of its breakpoint request, and still reports
    // the breakpoint.
    for (bool stopperNext : {false, true}) {
        // With -1 there is no index to stop at, so only the breakpoint case reports a breakpoint.
        // With 5, the next index, every case does.
        SetPCStopper(stopperNext ? 5 : -1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stopperNext ? " before the stopper" : ""));
            // Clearing first makes each case's checks see only the request raised by this run.
            ClearInterrupt();
            run(c.name, c.operands, 4);
            EXPECT_FALSE(bResourceError());
            EXPECT_EQ(bBreakPoint(), stopperNext || c.id == Breakpoint);
            ASSERT_TRUE(interrupt());
            EXPECT_EQ(interrupt_id(), c.id);
            EXPECT_EQ(interrupt_data(), c.data);
        }
    }
    // Both passes of the set_slider case stored its second operand into slider 3 of the linked
    // block.
    EXPECT_EQ(io.value[3], 42.5f);
}

// Version 1 from a number and from a variable both pass, and the check 1 >= 1 holds, so none of
// the three runs leaves a request.
TEST_F(RefcoreInterrupts, PassedChecksRaiseNothing)
{
    const int32_t level = addVariable(1.0f);
    run("version", {number(1)});
    run("version", {variable(level)});
    run("check", {variable(level), equality(EQUALITY_GREATER_EQUAL), number(1)});
    EXPECT_FALSE(interrupt());
    EXPECT_FALSE(bResourceError());
}

TEST_F(RefcoreInterrupts, NewerRequestReplacesAPendingOneAndClearingEndsIt)
{
    run("refresh");
    run("tile");
    EXPECT_TRUE(interrupt());
    EXPECT_EQ(interrupt_id(), TileViewers);
    // The failed load neither raises its own request nor clears the TileViewers one.
    run("load", {typed(OPERAND_NONE, 0)}); // a missing resource leaves the request pending
    EXPECT_TRUE(interrupt());
    ClearInterrupt();
    EXPECT_FALSE(interrupt());
    // Clearing zeroes both the id and the data, not just the pending flag.
    EXPECT_EQ(interrupt_id(), 0);
    EXPECT_EQ(interrupt_data(), 0);
}

// The variable holds 19, so the result is read from io.value[19]. Reading a slider raises no
// request, unlike set_slider.
TEST_F(RefcoreInterrupts, SliderReadsTheLinkedBlock)
{
    const int32_t result = addVariable();
    const int32_t index = addVariable(19.0f);
    io.value[19] = -6.5f;
    run("slider", {variable(result), variable(index)});
    EXPECT_FALSE(bResourceError());
    EXPECT_EQ(value(result), -6.5f);
    EXPECT_FALSE(interrupt());
}

// Redraw sets the flag, the register index and the record's dirty mark without raising a request.
// The next run, here refresh, resets the index to -1.
TEST_F(RefcoreInterrupts, RedrawMarksTheRegisterUntilTheNextSimulate)
{
    addRegister(1, 1);
    const int32_t target = addRegister(1, 1);
    run("redraw", {reg(target)});
    EXPECT_TRUE(bRedrawReg());
    EXPECT_EQ(nRedrawReg(), target);
    EXPECT_TRUE(registerRecord(target).dirty);
    EXPECT_FALSE(interrupt());
    run("refresh");
    EXPECT_FALSE(bRedrawReg());
    EXPECT_EQ(nRedrawReg(), -1);
}

// The record keeps pointers to the plane registers' own arrays, compared by address, so the planes
// are not copied. Mono sets them back to null.
TEST_F(RefcoreInterrupts, ColourTakesThePlaneArraysAndMonoDropsThem)
{
    const int32_t picture = addRegister(4, 4);
    const int32_t red = addRegister(4, 4);
    const int32_t green = addRegister(4, 4);
    const int32_t blue = addRegister(2, 2); // planes may differ in size
    run("colour", {reg(picture), reg(red), reg(green), reg(blue)});
    EXPECT_FALSE(bResourceError());
    CoreRegister& record = registerRecord(picture);
    EXPECT_TRUE(record.colour);
    EXPECT_TRUE(record.dirty);
    EXPECT_EQ(record.red, registerRecord(red).data);
    EXPECT_EQ(record.green, registerRecord(green).data);
    EXPECT_EQ(record.blue, registerRecord(blue).data);

    // Dirty is cleared first so the later check shows that mono marks the register again.
    clearDirty();
    run("mono", {reg(picture)});
    EXPECT_FALSE(record.colour);
    EXPECT_TRUE(record.dirty);
    EXPECT_EQ(record.red, nullptr);
    EXPECT_EQ(record.green, nullptr);
    EXPECT_EQ(record.blue, nullptr);
}

// Runs the test body in a fresh directory, since tock writes to the current one.
class RefcoreTickTock : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // mkdtemp fills in the XXXXXX of this buffer in place, so the buffer then holds the new
        // directory's name.
        char pattern[] = "/tmp/refcore-tock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        // The old working directory is saved before chdir so that TearDown can return to it.
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(chdir(directory_.c_str()), 0);
    }
    void TearDown() override
    {
        // Leaving the directory and deleting the log before rmdir lets rmdir find the directory
        // empty.
        EXPECT_EQ(chdir(previous_), 0);
        std::remove((directory_ + "/performance.txt").c_str());
        rmdir(directory_.c_str());
        CoreFixture::TearDown();
    }
    std::string directory_;
    char previous_[4096] = {};
};

// The first tock follows a 30 ms sleep, so it reports at least 30. The 5000 bound only limits how
// slow the machine may be. Each tock appends one line containing " ms", which gives two lines.
TEST_F(RefcoreTickTock, TockReportsTheMillisecondsSinceTickAndAppendsALine)
{
    run("tick");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The third argument, 12 here and 13 below, is the index at which the instruction runs.
    run("tock", {number(0)}, 12);
    ASSERT_TRUE(interrupt());
    EXPECT_EQ(interrupt_id(), PerformanceReport);
    EXPECT_GE(interrupt_data(), 30);
    EXPECT_LT(interrupt_data(), 5000);
    const int64_t first = interrupt_data();

    run("tock", {number(0)}, 13);
    EXPECT_GE(interrupt_data(), first) << "measured from the same tick";

    std::ifstream log("performance.txt");
    std::string line;
    int lines = 0;
    while (std::getline(log, line)) {
        ++lines;
        EXPECT_NE(line.find(" ms"), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 2);
}

} // namespace
} // namespace refcore_test
