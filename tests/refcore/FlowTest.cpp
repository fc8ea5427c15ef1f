// Program flow: next indices, jumps, if/else/endif with nesting, end, the
// breakpoint, the stopper, hidden breakpoints of macros and Reset.
#include "CoreFixture.h"

#include <limits>
#include <utility>

namespace refcore_test {
namespace {

// One source instruction, its name and operands, for load.
struct Line {
    const char* name;
    std::vector<CoreOperand> operands;
};

class RefcoreFlow : public CoreFixture {
protected:
    // Encodes the lines at addresses 0, 1, 2, ... as one binary code block.
    void load(const std::vector<Line>& lines)
    {
        // Replaces the program. Each line is encoded with its own index as its address, so a
        // returned next index indexes program_.
        program_.clear();
        for (std::size_t address = 0; address < lines.size(); ++address)
            program_.push_back(encode(lines[address].name, lines[address].operands, static_cast<int32_t>(address)));
    }

    // at() throws if pc lies outside the program.
    int32_t step(int32_t pc) { return Simulate(program_.at(static_cast<std::size_t>(pc)).data()); }

    // Runs from address 0 like the simulator's run loop until the program
    // ends or runs off its last instruction; returns the Simulate calls made.
    int runToEnd()
    {
        int32_t pc = 0;
        int calls = 0;
        // A negative or past-the-end pc ends the run, and the cap of 1000 calls stops a program
        // that loops.
        while (!bEndProgram() && pc >= 0 && static_cast<std::size_t>(pc) < program_.size() && calls < 1000) {
            pc = step(pc);
            ++calls;
            // pc - 1 names the previous address only when no jump was taken.
            EXPECT_FALSE(bResourceError()) << "after address " << pc - 1;
        }
        return calls;
    }

    std::vector<std::vector<uint8_t>> program_;
};

TEST_F(RefcoreFlow, NextIndexIsTheAddressAfterTheInstructionOrTheJumpTarget)
{
    EXPECT_EQ(run("refresh", {number(0)}, 41), 42);
    EXPECT_EQ(run("jump", {label(7)}, 41), 7);
    EXPECT_EQ(run("jump", {label(0)}, 3), 0);
    EXPECT_FALSE(bResourceError());
}

TEST_F(RefcoreFlow, NestedConditionalsRunExactlyTheTakenBranches)
{
    const int32_t a = addVariable();
    const int32_t b = addVariable();
    const int32_t x = addVariable();
    const int32_t y = addVariable();
    const CoreOperand is = equality(EQUALITY_EQUAL);
    load({
        {"if", {variable(a), is, number(1)}},   // 0
        {"load", {variable(x), number(1)}},     // 1
        {"if", {variable(b), is, number(1)}},   // 2
        {"load", {variable(y), number(1)}},     // 3
        {"else", {number(0)}},                  // 4
        {"load", {variable(y), number(2)}},     // 5
        {"endif", {number(0)}},                 // 6
        {"else", {number(0)}},                  // 7
        {"load", {variable(x), number(2)}},     // 8
        {"if", {variable(b), is, number(1)}},   // 9
        {"load", {variable(y), number(3)}},     // 10
        {"else", {number(0)}},                  // 11
        {"load", {variable(y), number(4)}},     // 12
        {"endif", {number(0)}},                 // 13
        {"endif", {number(0)}},                 // 14
        {"end", {number(0)}},                   // 15
    });
    struct Case {
        float a, b, x, y;
    };
    // Trace for a=1, b=0: the if at 0 holds and x=1. The if at 2 fails, so 3 is skipped and the
    // else at 4 enters, setting y=2. The else at 7 skips 8 through 13, and 14 and 15 close, giving
    // x=1, y=2 in 16 calls.
    for (const Case& c : {Case{1, 1, 1, 1}, Case{1, 0, 1, 2}, Case{0, 1, 2, 3}, Case{0, 0, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << "a=" << c.a << " b=" << c.b);
        // Reset clears skipping state left by the previous case. Records keep their values and are
        // set next.
        Reset();
        value(a) = c.a;
        value(b) = c.b;
        value(x) = value(y) = 0;
        // Skipped instructions are passed over one Simulate at a time.
        EXPECT_EQ(runToEnd(), 16);
        EXPECT_EQ(value(x), c.x);
        EXPECT_EQ(value(y), c.y);
    }
}

TEST_F(RefcoreFlow, FalseIfWithoutElseSkipsToItsEndifAndJumpsAreSkippedToo)
{
    const int32_t x = addVariable();
    load({
        {"if", {number(1), equality(EQUALITY_GREATER), number(2)}}, // 0
        {"jump", {label(0)}},                                       // 1
        {"end", {number(0)}},                                       // 2
        {"endif", {number(0)}},                                     // 3
        {"load", {variable(x), number(5)}},                         // 4
        {"end", {number(0)}},                                       // 5
    });
    EXPECT_EQ(runToEnd(), 6);
    EXPECT_EQ(value(x), 5.0f);
}

TEST_F(RefcoreFlow, ComparisonsFollowIeeeRules)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a;
        int32_t code;
        float b;
        bool holds;
    };
    const Case cases[] = {
        {1, EQUALITY_EQUAL, 1, true},          {1, EQUALITY_EQUAL, 2, false},
        {1, EQUALITY_NOT_EQUAL, 2, true},      {2, EQUALITY_NOT_EQUAL, 2, false},
        {2, EQUALITY_GREATER_EQUAL, 2, true},  {1, EQUALITY_GREATER_EQUAL, 2, false},
        {2, EQUALITY_LESS_EQUAL, 2, true},     {3, EQUALITY_LESS_EQUAL, 2, false},
        {3, EQUALITY_GREATER, 2, true},        {2, EQUALITY_GREATER, 2, false},
        {1, EQUALITY_LESS, 2, true},           {2, EQUALITY_LESS, 2, false},
        {nan, EQUALITY_EQUAL, nan, false},     {nan, EQUALITY_NOT_EQUAL, nan, true},
        {nan, EQUALITY_LESS_EQUAL, 1, false},
    };
    const int32_t left = addVariable();
    const int32_t marker = addVariable();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " code " << c.code << " " << c.b);
        Reset();
        value(left) = c.a;
        value(marker) = 0;
        // The program is loaded again for each case because the equality code and right operand
        // differ.
        load({
            {"if", {variable(left), equality(c.code), number(c.b)}},
            {"load", {variable(marker), number(1)}},
            {"endif", {number(0)}},
        });
        // The run stops once pc reaches 3, the program's size.
        runToEnd();
        EXPECT_EQ(value(marker), c.holds ? 1.0f : 0.0f);
    }
}

TEST_F(RefcoreFlow, EndHoldsUntilReset)
{
    run("end");
    EXPECT_TRUE(bEndProgram());
    run("refresh");
    // Once ended, later instructions leave the end state set.
    EXPECT_TRUE(bEndProgram());
    Reset();
    EXPECT_FALSE(bEndProgram());
}

TEST_F(RefcoreFlow, BreakpointRaisesInterruptFourUntilTheNextSimulate)
{
    run("breakpoint");
    EXPECT_TRUE(bBreakPoint());
    EXPECT_TRUE(interrupt());
    EXPECT_EQ(interrupt_id(), Breakpoint);
    // The next Simulate clears the breakpoint state.
    run("refresh");
    EXPECT_FALSE(bBreakPoint());
}

TEST_F(RefcoreFlow, StopperBreaksWheneverTheNextIndexIsItsAddressUntilReplaced)
{
    SetPCStopper(5);
    // The next index is 4, not the stopper's 5, so no break.
    run("tick", {number(0)}, 3);
    EXPECT_FALSE(bBreakPoint());
    EXPECT_FALSE(interrupt());

    // tick at 4 answers 5, which equals the stopper address, so a breakpoint is raised.
    run("tick", {number(0)}, 4);
    EXPECT_TRUE(bBreakPoint());
    EXPECT_TRUE(interrupt());
    EXPECT_EQ(interrupt_id(), Breakpoint);
    // Cleared so the jump's own breakpoint is what gets checked.
    ClearInterrupt();

    run("jump", {label(5)}, 9);
    EXPECT_TRUE(bBreakPoint()) << "a jump to the address stops too";

    Reset();
    EXPECT_FALSE(bBreakPoint());
    run("tick", {number(0)}, 4);
    EXPECT_TRUE(bBreakPoint()) << "the stopper survives Reset";

    SetPCStopper(-1);
    run("tick", {number(0)}, 4);
    EXPECT_FALSE(bBreakPoint());
}

// Only a request of the instruction's own stays in place of the stopper's
// (RefcoreInterrupts checks each of them): one still pending from an earlier
// instruction is replaced.
TEST_F(RefcoreFlow, TheStopperReplacesARequestLeftFromAnEarlierInstruction)
{
    SetPCStopper(5);
    run("refresh", {number(0)}, 2);
    // Next index 5 meets the stopper, so its breakpoint takes the place of the request left by
    // refresh at 2.
    run("tick", {number(0)}, 4);
    EXPECT_TRUE(bBreakPoint());
    ASSERT_TRUE(interrupt());
    EXPECT_EQ(interrupt_id(), Breakpoint);
}

TEST_F(RefcoreFlow, MacroMarkersMakeHiddenBreakpointsSoOneStepCoversAMacro)
{
    const int32_t x = addVariable();
    load({
        {"start_macro", {number(0)}},             // 0
        {"load", {variable(x), number(1)}},       // 1
        {"start_macro", {number(0)}},             // 2: a nested call
        {"add", {variable(x), variable(x), number(1)}}, // 3
        {"end_macro", {number(0)}},               // 4
        {"end_macro", {number(0)}},               // 5
        {"add", {variable(x), variable(x), number(10)}}, // 6
    });
    // A Step without debug information goes on while the core reports a
    // hidden breakpoint.
    int32_t pc = step(0);
    EXPECT_TRUE(bHiddenBreakPoint());
    while (bHiddenBreakPoint())
        pc = step(pc);
    EXPECT_EQ(pc, 6);
    EXPECT_EQ(value(x), 2.0f);

    // An end_macro at depth zero does not go negative, so a single start_macro makes the
    // breakpoint hidden again.
    run("end_macro"); // never below zero
    run("start_macro");
    EXPECT_TRUE(bHiddenBreakPoint());
}

TEST_F(RefcoreFlow, MacroCallInsideASkippedBlockIsStillOneStep)
{
    load({
        {"if", {number(0), equality(EQUALITY_EQUAL), number(1)}}, // 0
        {"start_macro", {number(0)}},                             // 1
        {"breakpoint", {number(0)}},                              // 2
        {"end_macro", {number(0)}},                               // 3
        {"endif", {number(0)}},                                   // 4
    });
    step(0);
    EXPECT_FALSE(bHiddenBreakPoint());
    step(1);
    // Inside the false block the macro marker still counts, so the call stays one step.
    EXPECT_TRUE(bHiddenBreakPoint());
    step(2);
    EXPECT_FALSE(bBreakPoint()) << "skipped";
    step(3);
    EXPECT_FALSE(bHiddenBreakPoint());
}

TEST_F(RefcoreFlow, ResetClearsEachRunStateButLeavesRecordsAlone)
{
    const int32_t x = addVariable(3.0f);
    const int32_t r = addRegister(2, 2, 4.0f);
    struct Case {
        const char* name;
        std::vector<CoreOperand> operands;
        bool (*state)();
    };
    // Each case pairs an instruction with the query it sets. show with reg(99) names no linked
    // register and raises a resource error.
    const Case cases[] = {
        {"end", {number(0)}, bEndProgram},
        {"breakpoint", {number(0)}, bBreakPoint},
        {"breakpoint", {number(0)}, interrupt},
        {"redraw", {reg(r)}, bRedrawReg},
        {"show", {reg(99)}, bResourceError},
        {"start_macro", {number(0)}, bHiddenBreakPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.name, c.operands);
        EXPECT_TRUE(c.state());
        Reset();
        EXPECT_FALSE(c.state());
    }
    // After Reset no register is pending redraw (-1) and the interrupt id is 0.
    EXPECT_EQ(nRedrawReg(), -1);
    EXPECT_EQ(interrupt_id(), 0);
    // Reset leaves record values as they were.
    EXPECT_EQ(value(x), 3.0f);
    EXPECT_EQ(data(r)[3], 4.0f);
}

TEST_F(RefcoreFlow, SkippingStateIsClearedByReset)
{
    const int32_t x = addVariable();
    run("if", {number(0), equality(EQUALITY_EQUAL), number(1)});
    // The false if at address 0 leaves skipping on across Simulate calls, so this load is passed
    // over.
    run("load", {variable(x), number(8)});
    EXPECT_EQ(value(x), 0.0f) << "inside the false block";
    Reset();
    run("load", {variable(x), number(8)});
    EXPECT_EQ(value(x), 8.0f);
}

} // namespace
} // namespace refcore_test
