// Stepping, running and the interrupt service against the fake core, call
// by call.
#include "HeadlessRunHost.h"
#include "Instruction.h"
#include "Interrupts.h"
#include "RunLoop.h"
#include "RunSession.h"
#include "RunTexts.h"
#include "Simulation.h"
#include "Stepping.h"
#include "TestSupport.h"
#include "support/WaitFor.h"
#include "Array.h"
#include "Register.h"
#include "Variable.h"

#include "CoreInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>
#include <thread>

namespace {

// The members are built in their declaration order. Each test loads its own program through Load
// before it runs anything.
class RunControlTest : public ::testing::Test {
protected:
    // Loads a program for the fake core with two variables and two 2 x 2
    // registers, and clears the core's log.
    void Load(const std::vector<cFakeInstruction>& program, bool debugInfo = true)
    {
        cDescription d;
        // With "0", a Step runs through a whole macro instead of stopping at each instruction
        // (compare StepWithDebugInfoRunsOneInstruction with the test after it).
        d.debugInfo = debugInfo ? "1" : "0";
        d.variables = {"a", "b"};
        d.registers = {"r0,2,2", "r1,2,2"};
        // One listing row is made for each instruction.
        d.objectCode = ObjectLines(program.size());
        d.binaryCode = FakeCode(program);
        cLoadResult result = sim.Load(dir.Write("run.olven", d.Text()));
        ASSERT_TRUE(result.bLoaded) << result.sMessage;
        // Clearing the log means each test sees only the calls made after loading.
        core.ClearLog();
    }

    cTempDir dir;
    cFakeCore core;
    cSimulation sim{TestProgramDir()};
    cHeadlessRunHost host;
};

// Instructions have four fields, with the kind second; kEnd ends the program, as the bEndProgram
// queries in RunMakesItsCoreCallsInOrder show.
const cFakeInstruction kNop{0, kFakeNop, 0, 0};
const cFakeInstruction kEnd{0, kFakeEnd, 0, 0};

} // namespace

TEST_F(RunControlTest, OneInstructionAsksStrideSimulatesAndChecksResources)
{
    Load({kNop, {0, kFakeMissingResource, 0, 0}, kEnd});
    // One instruction means asking for the stride, simulating at nPC and asking for a resource
    // error.
    EXPECT_TRUE(RunOneInstruction(sim, host, false));
    EXPECT_EQ(sim.nPC, 1);
    EXPECT_EQ(core.Log(), "GetSoftICWStride;Simulate(0);bResourceError;");
    EXPECT_TRUE(host.runtimeErrors.empty());
    // The true argument is recorded as macroErrors[0].
    RunOneInstruction(sim, host, true);
    ASSERT_EQ(host.runtimeErrors.size(), 1u);
    EXPECT_EQ(host.runtimeErrors[0], 2); // the index after the instruction
    EXPECT_TRUE(host.macroErrors[0]);
}

TEST(RunTextsTest, RuntimeErrorBoxes)
{
    EXPECT_STREQ(kRuntimeErrorCaption, "RUNTIME ERROR!");
    EXPECT_EQ(RuntimeErrorText(7, false),
              "Cannot Find Resource! - Line: 7\nA resource has been accessed that does not exist.");
    EXPECT_EQ(RuntimeErrorText(3, true),
              "Cannot Find Resource! - Macro Error! Line: 3\nA resource has been accessed that does not exist.");
}

TEST_F(RunControlTest, IndexOutsideTheProgramIsTheEndAndIsNeverSimulated)
{
    // A jump to one past the end (2), far past it (99) or before the start (-1) counts as the end.
    // RunOneInstruction then returns false without simulating.
    for (int32_t target : {2, 99, -1}) {
        Load({{0, kFakeJump, target, 0}, kNop});
        RunOneInstruction(sim, host, false);
        EXPECT_EQ(sim.nPC, target);
        EXPECT_TRUE(IsProgramEnded(sim));
        core.ClearLog();
        EXPECT_FALSE(RunOneInstruction(sim, host, false));
        EXPECT_EQ(core.Log().find("Simulate"), std::string::npos) << core.Log();
    }
}

TEST_F(RunControlTest, EmptyProgramHasEndedAtOnce)
{
    Load({});
    EXPECT_TRUE(IsProgramEnded(sim));
    core.ClearLog();
    // BeginRun makes only the end query; no module is started for an ended program.
    EXPECT_FALSE(BeginRun(sim));
    EXPECT_EQ(core.Log(), "bEndProgram;");
}

TEST_F(RunControlTest, StepWithDebugInfoRunsOneInstruction)
{
    Load({{0, kFakeMacroDepth, 1, 0}, kNop, {0, kFakeMacroDepth, -1, 0}, kEnd});
    // With debug info, a Step inside a macro runs just one instruction, then checks for a pending
    // request.
    StepInstructions(sim, host);
    EXPECT_EQ(sim.nPC, 1);
    EXPECT_EQ(core.Log(), "GetSoftICWStride;Simulate(0);bResourceError;interrupt;");
}

TEST_F(RunControlTest, StepWithoutDebugInfoRunsThroughHiddenBreakpoints)
{
    Load({kNop, {0, kFakeMacroDepth, 1, 0}, {0, kFakeMissingResource, 0, 0}, kNop,
          {0, kFakeMacroDepth, -1, 0}, kEnd},
         false);
    StepInstructions(sim, host);
    EXPECT_EQ(sim.nPC, 1);
    // A Step taken at the macro's entry runs until the depth is back to 0, at nPC 5. The missing
    // resource at index 2 is reported at index 3, the one after it, and flagged as a macro error.
    StepInstructions(sim, host); // start of the macro to its end
    EXPECT_EQ(sim.nPC, 5);
    ASSERT_EQ(host.runtimeErrors.size(), 1u);
    EXPECT_EQ(host.runtimeErrors[0], 3);
    EXPECT_TRUE(host.macroErrors[0]);
}

TEST_F(RunControlTest, HiddenBreakpointsStopAtTheEndOfTheProgram)
{
    Load({{0, kFakeMacroDepth, 1, 0}, kNop}, false);
    // The macro never closes, so the Step stops at nPC 2, one past the last instruction, without
    // simulating there.
    StepInstructions(sim, host);
    EXPECT_EQ(sim.nPC, 2);
    EXPECT_EQ(core.Log().find("Simulate(2)"), std::string::npos);
}

// The request's id, whether the host is given it, whether its argument is read and whether
// ServiceInterrupt returns true to stop the run.
struct cInterruptCase {
    int32_t id;
    bool served;
    bool carriesArgument;
    bool stops;
};

std::ostream& operator<<(std::ostream& out, const cInterruptCase& c)
{
    return out << "id " << c.id;
}

class InterruptService : public RunControlTest, public ::testing::WithParamInterface<cInterruptCase> {};

TEST_P(InterruptService, ServesClearsAndAnswers)
{
    const cInterruptCase& c = GetParam();
    // The interrupt instruction carries 7 as the argument, which only the ids that carry an
    // argument pass on.
    Load({{0, kFakeInterrupt, c.id, 7}, kEnd});
    RunOneInstruction(sim, host, false);
    core.ClearLog();
    EXPECT_EQ(ServiceInterrupt(*sim.pCore, host), c.stops);
    std::string expected = "interrupt;interrupt_id;";
    if (c.served) {
        expected += c.carriesArgument ? "interrupt_data;ClearInterrupt;" : "ClearInterrupt;";
        ASSERT_EQ(host.interrupts.size(), 1u);
        EXPECT_EQ(host.interrupts[0].id, c.id);
        // Ids without an argument reach the host with 0.
        EXPECT_EQ(host.interrupts[0].argument, c.carriesArgument ? 7 : 0);
    } else {
        EXPECT_TRUE(host.interrupts.empty());
    }
    if (!c.stops) {
        // The stopper of Run To may have left this request in place of its
        // own.
        expected += "bBreakPoint;";
    }
    EXPECT_EQ(core.Log(), expected);
    // An unserved request stays pending for the next check.
    core.ClearLog();
    ServiceInterrupt(*sim.pCore, host);
    // A served request was cleared, so the second check finds no id; an unserved one is still
    // pending.
    EXPECT_EQ(core.Log().find("interrupt_id") != std::string::npos, !c.served);
}

// The stopping ids are 4 and 18 to 21. The ids 0, 5, 7, 9, 22 and -3 are never passed to the host.
INSTANTIATE_TEST_SUITE_P(
    Ids, InterruptService,
    ::testing::Values(cInterruptCase{4, true, false, true}, cInterruptCase{6, true, false, false},
                      cInterruptCase{10, true, true, false}, cInterruptCase{11, true, false, false},
                      cInterruptCase{12, true, true, false}, cInterruptCase{13, true, true, false},
                      cInterruptCase{14, true, false, false}, cInterruptCase{15, true, false, false},
                      cInterruptCase{16, true, true, false}, cInterruptCase{17, true, true, false},
                      cInterruptCase{18, true, false, true}, cInterruptCase{19, true, false, true},
                      cInterruptCase{20, true, false, true}, cInterruptCase{21, true, true, true},
                      cInterruptCase{0, false, false, false}, cInterruptCase{5, false, false, false},
                      cInterruptCase{7, false, false, false}, cInterruptCase{9, false, false, false},
                      cInterruptCase{22, false, false, false}, cInterruptCase{-3, false, false, false}));

TEST_F(RunControlTest, NoPendingRequestCallsOnlyInterrupt)
{
    Load({kNop});
    EXPECT_FALSE(ServiceInterrupt(*sim.pCore, host));
    EXPECT_EQ(core.Log(), "interrupt;");
}

TEST_F(RunControlTest, RunMakesItsCoreCallsInOrder)
{
    Load({kEnd});
    cRunEnd end = RunHeadless(sim, host);
    // The order: an end check, starting the sim modules and then the thread modules, and then for
    // each instruction the stride, Simulate, the resource check, the redraw query, the request
    // check and an end check. After that, the thread modules stop, then the sim modules, and the
    // breakpoint and end queries fill cRunEnd.
    EXPECT_EQ(core.Log(),
              "bEndProgram;StartModulesSimRun(0);StartModulesThreadRun(0);bEndProgram;"
              "GetSoftICWStride;Simulate(0);bResourceError;bRedrawReg;interrupt;bEndProgram;"
              "StopModulesThreadRun(0);StopModulesSimRun(0);bBreakPoint;bEndProgram;");
    EXPECT_TRUE(end.bFinished);
    EXPECT_FALSE(end.bBreakPoint);
}

TEST_F(RunControlTest, RunRedrawsOnRequestAndWritesThroughTheRecords)
{
    // The program sets variable 1 to 42, fills register 1 with 3, asks for register 1 to be
    // redrawn and then raises ShowRegister (id 10) with argument 1.
    Load({{0, kFakeSetVariable, 1, 42}, {0, kFakeFillRegister, 1, 3}, {0, kFakeRedraw, 1, 0},
          {0, kFakeInterrupt, 10, 1}, kNop});
    cRunEnd end = RunHeadless(sim, host);
    EXPECT_TRUE(end.bFinished); // ran off the last instruction
    EXPECT_EQ(sim.nPC, 5);
    EXPECT_EQ(sim.pVariables[1]->value, 42.0f);
    EXPECT_EQ(sim.pRegisters[1]->data->Get(1, 1), 3.0f);
    EXPECT_TRUE(sim.pRegisters[1]->dirty);
    EXPECT_EQ(host.redrawnRegisters, std::vector<int32_t>{1});
    ASSERT_EQ(host.interrupts.size(), 1u);
    EXPECT_EQ(host.interrupts[0].id, ShowRegister);
    EXPECT_EQ(core.Log().find("Simulate(5)"), std::string::npos);
}

TEST_F(RunControlTest, StoppingInterruptEndsTheRunAtItsInstruction)
{
    Load({kNop, {0, kFakeBreakpoint, 0, 0}, kNop, kEnd});
    cRunEnd end = RunHeadless(sim, host);
    EXPECT_TRUE(end.bBreakPoint);
    EXPECT_FALSE(end.bFinished);
    // nPC is left at 2, the instruction after the breakpoint.
    EXPECT_EQ(sim.nPC, 2);
    // The run goes on from there.
    host = cHeadlessRunHost();
    end = RunHeadless(sim, host);
    EXPECT_TRUE(end.bFinished);
}

TEST_F(RunControlTest, QueuedStopperAndSafeModeAreMadeBeforeTheNextInstruction)
{
    Load({kNop, kNop, kNop, kNop, kEnd});
    cRunLoop loop(sim, host);
    loop.QueueConfigure(1);
    loop.QueueStopper(3);
    loop.Run();
    // The queued calls are made after the thread modules start and the first end check, and before
    // the first Simulate.
    EXPECT_NE(core.Log().find("StartModulesThreadRun(0);bEndProgram;Configure(1);SetPCStopper(3);"
                              "GetSoftICWStride;Simulate(0);"),
              std::string::npos);
    EXPECT_EQ(sim.nPC, 3);
    // The stopper at 3 ends the run with nPC 3 and one request recorded.
    EXPECT_EQ(host.interrupts.size(), 1u);
    loop.QueueStopper(-1);
    loop.CarryOutQueuedCalls(host); // what EndRun does after the worker ended
    EXPECT_NE(core.Log().find("SetPCStopper(-1)"), std::string::npos);
}

// The instruction before the stopper's address raises a request that does
// not stop a run by itself: it is served, and the run stops there all the
// same, in a run as in a walk.
TEST_F(RunControlTest, TheStopperStopsAfterServingTheRequestOfTheInstructionBeforeIt)
{
    Load({kNop, {0, kFakeInterrupt, 10, 1}, kNop, kNop, kEnd});
    cRunLoop loop(sim, host);
    loop.QueueStopper(2);
    loop.Run();
    EXPECT_EQ(sim.nPC, 2);
    ASSERT_EQ(host.interrupts.size(), 1u);
    EXPECT_EQ(host.interrupts[0].id, ShowRegister);
    EXPECT_EQ(host.interrupts[0].argument, 1);

    // The same instruction taken one at a time: the walk tick runs index 1, serves its request and
    // reports a stop because the stopper is at 2.
    sim.nPC = 1;
    cRunLoop walk(sim, host);
    walk.WalkTick();
    EXPECT_TRUE(walk.WalkStops());
    EXPECT_EQ(host.interrupts.size(), 2u);
    EXPECT_EQ(host.walkedInstructions, 1);
    // Without the stopper the same tick goes on.
    sim.pCore->SetPCStopper(-1);
    sim.nPC = 1;
    walk.WalkTick();
    EXPECT_FALSE(walk.WalkStops());
}

TEST_F(RunControlTest, SliderMovesAndRedrawsAskedForDuringARunAreMadeBetweenInstructions)
{
    Load({kNop, kEnd});
    cRunLoop loop(sim, host);
    loop.QueueSlider(4, 42.0f);
    // Many presses before the worker gets to them cost one redraw.
    loop.QueueRedraw();
    loop.QueueRedraw();
    loop.QueueRedraw();
    loop.Run();
    EXPECT_EQ(sim.io.value[4], 42.0f);
    EXPECT_EQ(host.redraws, 1);
    loop.QueueRedraw();
    // A redraw queued after the run ends is carried out by CarryOutQueuedCalls.
    loop.CarryOutQueuedCalls(host);
    EXPECT_EQ(host.redraws, 2);
}

TEST_F(RunControlTest, ReleasingWaitingModulesTellsTheCoreTheRunStops)
{
    Load({kNop, kEnd});
    cRunLoop loop(sim, host);
    // Only the thread-run modules are told to stop; the sim-run modules are not.
    loop.ReleaseWaitingModules();
    EXPECT_EQ(core.Log(), "StopModulesThreadRun(0);");
}

namespace {

// Does what a GUI handler would while the worker runs, once, when it serves
// the request numbered `nAt`.
class cActingHost : public cHeadlessRunHost {
public:
    // at counts served requests from 1, so 1 acts on the first.
    cActingHost(size_t at, std::function<void()> action) : nAt(at), fnAction(std::move(action)) {}
    void ServeInterrupt(CoreInterruptId id, int32_t argument) override
    {
        cHeadlessRunHost::ServeInterrupt(id, argument);
        // Exact equality makes the action run once, at the nAt-th request only.
        if (interrupts.size() == nAt) {
            fnAction();
        }
    }

private:
    size_t nAt;
    std::function<void()> fnAction;
};

} // namespace

TEST_F(RunControlTest, ResetDuringARunGoesOnFromAddressZero)
{
    Load({{0, kFakeSetVariable, 0, 5}, {0, kFakeFillRegister, 0, 9}, {0, kFakeInterrupt, 10, 0}, kEnd});
    // A pointer because the lambda must exist before the loop is built around the host that holds
    // it.
    cRunLoop* running = nullptr;
    // Reset pressed when the core first shows a register.
    cActingHost resetting(1, [&] { running->QueueReset(); });
    cRunLoop loop(sim, resetting);
    running = &loop;
    loop.Run();
    EXPECT_EQ(resetting.resets, 1);
    // After the Reset call the run simulates index 0 again, so ShowRegister is served twice. The
    // run ends at nPC 4, past kEnd at index 3.
    EXPECT_EQ(resetting.interrupts.size(), 2u); // the program ran twice
    std::string log = core.Log();
    EXPECT_NE(log.find("ClearInterrupt;bBreakPoint;bEndProgram;Reset;GetSoftICWStride;Simulate(0)"), std::string::npos)
        << log;
    EXPECT_EQ(sim.nPC, 4);
}

// A Step through a macro that never ends returns once a stop is asked for.
TEST_F(RunControlTest, AStopEndsAStepBetweenTwoInstructionsOfAMacro)
{
    // Index 0 opens a macro that never closes: the jump at 2 returns to the non-stopping request
    // at 1 for ever.
    Load({{0, kFakeMacroDepth, 1, 0}, {0, kFakeInterrupt, 6, 0}, {0, kFakeJump, 1, 0}, kEnd}, false);
    cRunLoop* stepping = nullptr;
    cActingHost stopping(100, [&] { stepping->RequestStop(); });
    cRunLoop loop(sim, stopping);
    stepping = &loop;
    loop.Step();
    EXPECT_EQ(stopping.interrupts.size(), 100u);
    // The stop is taken after the request at index 1 has been served, so nPC is left at 2.
    EXPECT_EQ(sim.nPC, 2);
}

TEST_F(RunControlTest, ResetSimulationZeroesRecordsAndReturnsToZero)
{
    Load({{0, kFakeSetVariable, 0, 5}, {0, kFakeFillRegister, 1, 9}, kEnd});
    RunOneInstruction(sim, host, false);
    RunOneInstruction(sim, host, false);
    sim.pRegisters[1]->Render();
    // Register 1 was rendered beforehand, so dirty was clear before the reset.
    ResetSimulation(sim);
    EXPECT_EQ(sim.nPC, 0);
    EXPECT_EQ(sim.pVariables[0]->value, 0.0f);
    EXPECT_EQ(sim.pRegisters[1]->data->Get(0, 0), 0.0f);
    EXPECT_TRUE(sim.pRegisters[1]->dirty);
    EXPECT_NE(core.Log().find("Reset;"), std::string::npos);
}

TEST_F(RunControlTest, StopFromAnotherThreadEndsAnEndlessRun)
{
    // An endless loop: the jump at 1 returns to 0.
    Load({kNop, {0, kFakeJump, 0, 0}});
    cRunLoop loop(sim, host);
    const long simulatedBefore = core.Simulated();
    std::thread worker([&loop] { loop.Run(); });
    // A few instructions: the run is under way when the stop comes.
    EXPECT_TRUE(WaitUntil([&] { return core.Simulated() > simulatedBefore + 2; })) << "the run never began";
    loop.RequestStop();
    worker.join();
    std::string log = core.Log();
    // After a stop from another thread, StopModulesThreadRun is the last call in the log.
    EXPECT_EQ(log.rfind("StopModulesThreadRun(0);"), log.size() - std::string("StopModulesThreadRun(0);").size());
}

TEST_F(RunControlTest, CallsQueuedDuringARunAreAllMadeInOrder)
{
    Load({kNop, {0, kFakeJump, 0, 0}});
    cRunLoop loop(sim, host);
    std::thread worker([&loop] { loop.Run(); });
    // The short sleeps let the worker take some calls mid-run. CarryOutQueuedCalls takes the rest,
    // and each Configure is searched for after the previous one, which checks the order.
    for (int32_t i = 0; i < 50; ++i) {
        loop.QueueConfigure(i);
        if (i % 10 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    loop.RequestStop();
    worker.join();
    loop.CarryOutQueuedCalls(host); // whatever the worker left, as EndRun does
    std::string log = core.Log();
    size_t at = 0;
    for (int32_t i = 0; i < 50; ++i) {
        at = log.find("Configure(" + std::to_string(i) + ")", at);
        ASSERT_NE(at, std::string::npos) << i;
    }
}

TEST_F(RunControlTest, StopRequestedBeforeTheWorkerStartsIsNotLost)
{
    Load({{0, kFakeJump, 0, 0}});
    cRunLoop loop(sim, host);
    // The stop is asked for before Run begins, and the run still makes no Simulate call.
    loop.RequestStop();
    loop.Run();
    EXPECT_EQ(core.Log().find("Simulate"), std::string::npos);
}

struct cRowCase {
    const char* text;
    eRunToRow kind;
    int32_t address;
};

std::ostream& operator<<(std::ostream& out, const cRowCase& c)
{
    return out << Printable(c.text);
}

class RunToRows : public ::testing::TestWithParam<cRowCase> {};

TEST_P(RunToRows, AddressShownInTheRow)
{
    // -100 is a sentinel; the address is checked only for Address rows.
    int32_t address = -100;
    EXPECT_EQ(RunToAddress(GetParam().text, address), GetParam().kind);
    if (GetParam().kind == eRunToRow::Address) {
        EXPECT_EQ(address, GetParam().address);
    }
}

// The digits before the colon give the address, with spaces skipped (" 1 2" gives 12). A blank
// prefix means no code, and letters or an overflowing number give Unknown.
INSTANTIATE_TEST_SUITE_P(Rows, RunToRows,
                         ::testing::Values(cRowCase{"   12    : a = 1", eRunToRow::Address, 12},
                                           cRowCase{"    3 [+]:  call()", eRunToRow::Address, 3},
                                           cRowCase{"         : ; comment", eRunToRow::NoCode, 0},
                                           cRowCase{"      [-]:  call()", eRunToRow::NoCode, 0},
                                           cRowCase{"", eRunToRow::NoCode, 0},
                                           cRowCase{" 1 2 : x", eRunToRow::Address, 12},
                                           cRowCase{"12a: x", eRunToRow::Unknown, 0},
                                           cRowCase{"99999999999: x", eRunToRow::Unknown, 0},
                                           cRowCase{"no colon at all", eRunToRow::Unknown, 0}));

TEST_F(RunControlTest, StepsAndWalkTicksMakeTheQueuedCallsBeforeTheirInstructionAsARunDoes)
{
    for (bool walk : {false, true}) {
        // Without debug info, the Step runs the macro from 0 to nPC 3, while the walk tick runs
        // just one instruction.
        Load({{0, kFakeMacroDepth, 1, 0}, kNop, {0, kFakeMacroDepth, -1, 0}, kEnd}, false);
        cRunLoop loop(sim, host);
        loop.QueueConfigure(1);
        loop.QueueSlider(2, 7.0f);
        if (walk) {
            loop.WalkTick();
        } else {
            loop.Step();
        }
        // rfind from position 0 tests that the log begins with the queued Configure, before the
        // first instruction.
        EXPECT_EQ(core.Log().rfind("Configure(1);GetSoftICWStride;Simulate(0);", 0), 0u) << core.Log();
        EXPECT_EQ(sim.io.value[2], 7.0f);
        EXPECT_EQ(sim.nPC, walk ? 1 : 3);
    }
}

namespace {

// Presses Reset while the core shows its third request, and Stop at its
// fiftieth, which ends a Step that goes round a macro for ever.
class cResettingHost : public cHeadlessRunHost {
public:
    void ServeInterrupt(CoreInterruptId id, int32_t argument) override
    {
        cHeadlessRunHost::ServeInterrupt(id, argument);
        if (interrupts.size() == 3) {
            pLoop->QueueReset();
        }
        if (interrupts.size() == 50) {
            pLoop->RequestStop();
        }
    }

    // Set after the loop is built, because the loop needs the host first.
    cRunLoop* pLoop = nullptr;
};

// A program whose variable a is set at address 0 and whose Step waits in a
// macro that asks for a request each time round; the Steps that come before
// the waiting one.
struct cWaitingStep {
    // The name is used as the test's suffix; stepsBefore counts the Steps that bring nPC to the
    // macro's entry.
    const char* name;
    std::vector<cFakeInstruction> program;
    int stepsBefore;
};

// gtest prints the parameter by its name only.
void PrintTo(const cWaitingStep& step, std::ostream* out)
{
    *out << step.name;
}

class ResetDuringAWaitingStep : public RunControlTest, public ::testing::WithParamInterface<cWaitingStep> {};

} // namespace

TEST_P(ResetDuringAWaitingStep, EndsTheStepAtAddressZeroWithNothingRunAfterIt)
{
    Load(GetParam().program, false);
    cResettingHost resetting;
    cRunLoop loop(sim, resetting);
    resetting.pLoop = &loop;
    for (int i = 0; i < GetParam().stepsBefore; ++i) {
        loop.Step();
    }
    // The waiting Step: Reset is queued at the third request, and the checks below require the
    // Step to end at 0 with nothing more run.
    loop.Step();
    EXPECT_EQ(resetting.resets, 1);
    EXPECT_EQ(sim.nPC, 0);
    EXPECT_EQ(sim.pVariables[0]->value, 0.0f) << "instruction 0 ran after the reset";
    EXPECT_EQ(resetting.interrupts.size(), 3u) << "the Step went on after the reset";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ResetDuringAWaitingStep,
    ::testing::Values(cWaitingStep{"MacroAfterTheFirstInstruction",
                                   {{0, kFakeSetVariable, 0, 7}, {0, kFakeMacroDepth, 1, 0}, {0, kFakeInterrupt, 6, 0},
                                    {0, kFakeJump, 2, 0}},
                                   1},
                      cWaitingStep{"MacroAtAddressZero",
                                   {{0, kFakeMacroDepth, 1, 0}, {0, kFakeSetVariable, 0, 7}, {0, kFakeInterrupt, 6, 0},
                                    {0, kFakeJump, 1, 0}},
                                   0}),
    [](const ::testing::TestParamInfo<cWaitingStep>& info) { return std::string(info.param.name); });

TEST_F(RunControlTest, AResetBeforeAWalkTicksInstructionEndsTheTickAtAddressZero)
{
    Load({{0, kFakeSetVariable, 0, 7}, {0, kFakeInterrupt, 4, 0}, kEnd});
    cRunLoop first(sim, host);
    // The first tick runs index 0, setting a to 7.
    first.WalkTick();
    ASSERT_EQ(sim.pVariables[0]->value, 7.0f);
    cRunLoop tick(sim, host);
    tick.QueueReset();
    // The queued reset is made before the tick's instruction. The tick ends at 0 without running
    // index 0, so the stopping request at 1 is never reached, and only the first tick is counted
    // as walked.
    tick.WalkTick();
    EXPECT_EQ(host.resets, 1);
    EXPECT_EQ(sim.nPC, 0);
    EXPECT_EQ(sim.pVariables[0]->value, 0.0f) << "instruction 0 ran after the reset";
    EXPECT_FALSE(tick.WalkStops());
    EXPECT_EQ(host.walkedInstructions, 1);
}
