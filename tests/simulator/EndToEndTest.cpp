// Scripts compiled by OlvenComp for refcore, loaded and run by the
// simulation model, with results computed by hand.
#include "HeadlessRunHost.h"
#include "Instruction.h"
#include "RunLoop.h"
#include "Simulation.h"
#include "Stepping.h"
#include "TestSupport.h"
#include "Array.h"
#include "Register.h"
#include "Variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Ends with a slash so that a program name appends directly, as for OlvenComp, and the same folder
// is handed to the simulation as its program folder.
const std::string kBinDir = std::string(OLVEN_BIN_DIR) + "/";

// Reads the whole script from the test script folder through the stream buffer; a file that cannot
// be opened gives an empty string, since inserting a buffer that yields nothing only sets failbit
// on the string stream.
std::string ReadScript(const std::string& name)
{
    std::ifstream file(std::string(OLVEN_TEST_SCRIPT_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class EndToEndTest : public ::testing::Test {
protected:
    // Compiles the script text beside a copy in the temporary folder and
    // loads the result; fails the test when either step fails.
    void CompileAndLoad(const std::string& name, const std::string& text)
    {
        std::string script = dir.Write(name + ".ovs", text);
        // Every path is wrapped in single quotes for the shell, and both output streams go to
        // compile.log in the temporary folder; the load below expects the compiler to have written
        // name.olven beside the script.
        std::string command = "'" + kBinDir + "OlvenComp' '" + script + "' > '" + dir.Path() + "compile.log' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        cLoadResult result = sim.Load(dir.Path() + name + ".olven");
        ASSERT_TRUE(result.bLoaded) << result.sMessage;
    }

    void CompileAndLoad(const std::string& name)
    {
        CompileAndLoad(name, ReadScript(name + ".ovs"));
    }

    // The variable of that name as the simulator holds it.
    float Variable(const std::string& name) const
    {
        // Searches only the first nVariables records, one by one; a missing name records a failure
        // yet returns 0 so the test goes on to its other checks.
        for (int32_t i = 0; i < sim.nVariables; ++i) {
            if (sim.pVariables[i]->GetName() == name) {
                return sim.pVariables[i]->value;
            }
        }
        ADD_FAILURE() << "no variable " << name;
        return 0.0f;
    }

    // Declared before sim, so the temporary folder exists before the simulation is built and is
    // removed only after it is destroyed.
    cTempDir dir;
    cSimulation sim{kBinDir};
    cHeadlessRunHost host;
};

} // namespace

TEST_F(EndToEndTest, EdgeDetectorWithConvolve)
{
    CompileAndLoad("edges");
    cRunEnd end = RunHeadless(sim, host);
    EXPECT_TRUE(end.bFinished);
    EXPECT_TRUE(host.runtimeErrors.empty());
    const cArray& lap = *sim.pRegisters[1]->data;
    EXPECT_EQ(lap.Get(2, 2), -40.0f);
    for (auto [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}}) {
        EXPECT_EQ(lap.Get(x, y), 10.0f) << x << "," << y;
    }
    EXPECT_EQ(lap.Get(1, 1), 0.0f);
    // The expected total of 2000 matches 1600 plus the four side values squared (4 × 100).
    EXPECT_EQ(sim.pRegisters[2]->data->Get(2, 2), 1600.0f);
    EXPECT_EQ(Variable("total"), 2000.0f);
    EXPECT_EQ(Variable("edge"), 1.0f);
    EXPECT_TRUE(sim.pRegisters[2]->dirty); // the core marks what it wrote
}

TEST_F(EndToEndTest, LoopWithIfAndJump)
{
    CompileAndLoad("loop");
    cRunEnd end = RunHeadless(sim, host);
    EXPECT_TRUE(end.bFinished);
    EXPECT_FALSE(end.bBreakPoint);
    // 55 is 1 + 2 + … + 10, and i is left at 11, the first value the loop does not add.
    EXPECT_EQ(Variable("total"), 55.0f);
    EXPECT_EQ(Variable("i"), 11.0f);
}

TEST_F(EndToEndTest, StopperEndsTheRunAtItsAddressAndStaysInForce)
{
    CompileAndLoad("loop");
    cRunLoop loop(sim, host);
    loop.QueueStopper(3); // after "total = total + i"
    ASSERT_TRUE(BeginRun(sim));
    loop.Run();
    cRunEnd end = FinishRun(sim);
    EXPECT_TRUE(end.bBreakPoint);
    EXPECT_FALSE(end.bFinished);
    // The run halts with the program counter on the stopper's address after one pass, when total
    // has added only 1.
    EXPECT_EQ(sim.nPC, 3);
    EXPECT_EQ(Variable("total"), 1.0f);
    // A second run with no new stopper halts again after adding 2, taking total from 1 to 3, so
    // the queued stopper stays in force across runs.
    end = RunHeadless(sim, host);
    EXPECT_TRUE(end.bBreakPoint);
    EXPECT_EQ(Variable("total"), 3.0f);
}

TEST_F(EndToEndTest, ResourceErrorIsReportedAndTheRunGoesOn)
{
    CompileAndLoad("resource");
    cRunEnd end = RunHeadless(sim, host);
    EXPECT_TRUE(end.bFinished);
    ASSERT_EQ(host.runtimeErrors.size(), 1u);
    // Exactly one runtime error, with the code 2, was reported, and c is still set afterwards, so
    // the instructions after the failing one ran.
    EXPECT_EQ(host.runtimeErrors[0], 2);
    EXPECT_FALSE(host.macroErrors[0]);
    EXPECT_EQ(Variable("c"), 2.0f);
}

// One stepping case: the text that takes the place of DEBUG in macro.ovs, the program counter
// expected after each single step, and the prefix of the macro's local variable.
struct cMacroCase {
    const char* debugLine;
    std::vector<int32_t> pcAfterEachStep;
    const char* localName;
};

std::ostream& operator<<(std::ostream& out, const cMacroCase& c)
{
    // Names each case by whether its debug line is empty, so failures read as with or without
    // debug information.
    return out << (*c.debugLine != '\0' ? "with debug information" : "without debug information");
}

class EndToEndMacro : public EndToEndTest, public ::testing::WithParamInterface<cMacroCase> {};

TEST_P(EndToEndMacro, SteppedWithAndWithoutDebugInformation)
{
    std::string text = ReadScript("macro.ovs");
    // Replaces the first five-character DEBUG marker; the empty debug line just deletes it.
    // Without the marker, find returns npos and replace throws std::out_of_range.
    text.replace(text.find("DEBUG"), 5, GetParam().debugLine);
    CompileAndLoad("macro", text);
    std::vector<int32_t> pcs;
    // Steps one instruction at a time until the program has ended, recording the counter after
    // each step.
    while (!IsProgramEnded(sim)) {
        StepInstructions(sim, host);
        pcs.push_back(sim.nPC);
    }
    // With debug information every address from 1 to 7 is a stop; without it the step from
    // start_macro at 1 runs the whole macro body and lands on c at 5, giving 1, 5, 6, 7.
    EXPECT_EQ(pcs, GetParam().pcAfterEachStep);
    EXPECT_EQ(Variable("a"), 3.0f);
    EXPECT_EQ(Variable("b"), 7.0f);
    EXPECT_EQ(Variable("c"), 8.0f);
    bool found = false;
    for (int32_t i = 0; i < sim.nVariables; ++i) {
        std::string name = sim.pVariables[i]->GetName();
        // A name counts as the macro local when it starts with the prefix; its value must be 6,
        // and it is left out of the grid only when its name still ends in '^'.
        if (name.find(GetParam().localName) == 0) {
            found = true;
            EXPECT_EQ(sim.pVariables[i]->value, 6.0f);
            EXPECT_EQ(sim.pVariables[i]->IsShownInGrid(), name.back() != '^');
        }
    }
    EXPECT_TRUE(found);
}

// Addresses: a = 3 (0), start_macro (1), :t (2), b (3), end_macro (4),
// c (5), end (6).
INSTANTIATE_TEST_SUITE_P(Debug, EndToEndMacro,
                         ::testing::Values(cMacroCase{"!debug", {1, 2, 3, 4, 5, 6, 7}, "t_"},
                                           cMacroCase{"", {1, 5, 6, 7}, "t_"}));
