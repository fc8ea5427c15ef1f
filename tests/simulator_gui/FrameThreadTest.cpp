// The worker thread against the GUI thread: drawing while the core changes
// a register's kind, stopping a run whose module waits, a Run pressed before
// the end notice arrives, what the end of a run shows, many runs in a row,
// and the run thread's scheduling.
#include "FrameFixture.h"

#include "Array.h"
#include "ArrayPanel.h"
#include "Register.h"
#include "SimRegisterViewer.h"
#include "SimulatorThread.h"
#include "CodeDisplay.h"
#include "RunSession.h"
#include "Variable.h"
#include "LoadedWaitModule.h"

#include <wx/image.h>
#include <wx/toolbar.h>

#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The register is switched between colour and mono for ever.
const char kColourToggle[] = "!create_reg('c', 64, 48)\n!create_reg('a', 64, 48)\nreg[a] = 90\n#loop\n"
                             "colour(reg[c], reg[a], reg[a], reg[a])\nmono(reg[c])\njump(#loop)\n";

const char kEndless[] = "i = 0\n#loop\ni = i + 1\njump(#loop)\n";

// A macro that loops for ever: without debug information one Step covers
// the whole call, so that Step never returns by itself. Its loop asks the
// window for a request each time round.
const char kSpinningMacro[] = "!macro_def\nspin($a)\n!macro_begin\n#top\n$a = $a + 1\nrefresh\njump(#top)\n"
                              "!macro_end\na = 0\nspin(a)\nend\n";

// The spinning macro after `m = 7` and `a = 0`, or at address 0.
const char kSpinAfterTwoLines[] = "m = 7\na = 0\nspin(a)\nend\n";
const char kSpinAtAddressZero[] = "spin(a)\nm = 7\nend\n";

std::string SpinningMacroBefore(const char* body)
{
    return std::string("!macro_def\nspin($a)\n!macro_begin\n#top\n$a = $a + 1\nrefresh\njump(#top)\n!macro_end\n") +
        body;
}

} // namespace

class FrameThreadTest : public FrameTest {
protected:
    // Presses Run and waits until the worker has given itself its priority.
    long RunAndGetWorkerThread()
    {
        Press(kToolRun);
        EXPECT_TRUE(PumpUntil([this] { return frame->pRunThread->WorkerThreadId() != 0; }));
        return frame->pRunThread->WorkerThreadId();
    }

    // Presses Run and waits until the run is inside the module's call.
    bool RunUntilTheModuleWaits(const cLoadedWaitModule& module)
    {
        Press(kToolRun);
        return PumpUntil([&] { return module.Waiting() == 1; });
    }

    double SecondsToPress(int tool)
    {
        Clock::time_point start = Clock::now();
        Press(tool);
        return SecondsSince(start);
    }

    // Steps over `r = 1` and into the module's call, which does not return.
    bool StepUntilTheModuleWaits(const cLoadedWaitModule& module)
    {
        Press(kToolStep);
        PressWithoutWaiting(kToolStep);
        return PumpUntil([&] { return module.Waiting() == 1; });
    }

    // Steps over `a = 0` and into the macro, whose loop the window shows
    // going on.
    bool StepIntoTheSpinningMacro()
    {
        Press(kToolStep);
        PressWithoutWaiting(kToolStep);
        return PumpUntil([this] { return Variable("a") > 20.0f; });
    }

    // While a Step or tick has not returned, the window handles its events
    // and leaves the worker alone: the run tools wait for it.
    void ExpectTheRunToolsWait(const char* status)
    {
        for (int tool : {kToolStep, kToolWalk, kToolRun, kToolRunTo}) {
            PressWithoutWaiting(tool);
        }
        wxTheApp->ProcessPendingEvents();
        wxYield();
        EXPECT_TRUE(frame->IsStepping());
        EXPECT_FALSE(frame->bIdle);
        EXPECT_EQ(Status(), status);
        EXPECT_TRUE(dialogs.boxes.empty()) << "Run To said " << dialogs.boxes[0].text;
    }

    // Stop ends it, and everything is as after a stopped run.
    void ExpectStopEndsIt()
    {
        EXPECT_LT(SecondsToPress(kToolStop), 3.0);
        EXPECT_TRUE(frame->bIdle);
        EXPECT_FALSE(frame->IsStepping());
        EXPECT_FALSE(frame->IsWalking());
        EXPECT_EQ(Status(), "");
    }

    // Closing ends it at once and closes the frame.
    void ExpectClosingEndsIt()
    {
        Clock::time_point start = Clock::now();
        EXPECT_TRUE(frame->Close(true));
        EXPECT_LT(SecondsSince(start), 3.0);
        EXPECT_TRUE(frame->bIdle);
        EXPECT_EQ(frame->Simulation().pCore, nullptr);
        frame = nullptr; // destroyed when the application is next idle
    }
};

TEST_F(FrameThreadTest, DrawingDuringARunThatSwitchesColourAndMonoIsSafe)
{
    CompileAndLoad("toggle", kColourToggle);
    frame->ShowRegisterViewer(0);
    cSimRegisterViewer* viewer = frame->pViewers[0];
    ASSERT_NE(viewer, nullptr);
    dialogs.sOpenPath = folder.WithSlash() + "saved.bmp";
    Press(kToolRun);
    ASSERT_TRUE(PumpUntil([this] { return frame->pRunThread->WorkerThreadId() != 0; }));
    for (int i = 0; i < 200; ++i) {
        Press(kToolPointAnalysis);
        if (i % 4 == 0) {
            Press(kToolNumericView);
        }
        if (i % 10 == 0) {
            // A click in the overview redraws every register.
            wxMouseEvent click(wxEVT_LEFT_UP);
            click.SetPosition(wxPoint(3, 3));
            click.SetEventObject(viewer->pPanel);
            viewer->pPanel->GetEventHandler()->ProcessEvent(click);
            // What a click on the thumbnail does.
            frame->ShowRegisterViewer(0);
        }
        if (i == 100) {
            wxCommandEvent save(wxEVT_MENU, kSaveImageId);
            viewer->ProcessWindowEvent(save);
        }
        // The worker's requests; the toolkit's own events now and then.
        wxTheApp->ProcessPendingEvents();
        if (i % 10 == 0) {
            wxYield();
        }
    }
    EXPECT_FALSE(frame->bIdle) << "the program never ends by itself";
    Press(kToolStop);
    ASSERT_TRUE(frame->bIdle);
    // After the stop the picture is what the register now is: grey 90 when
    // it stopped as a colour register, palette 0 of 90 otherwise.
    cRegister& reg = *frame->Simulation().pRegisters[0];
    const unsigned char* pixel = reg.image->GetData();
    if (reg.colour) {
        EXPECT_EQ(pixel[0], 90);
        EXPECT_EQ(pixel[1], 90);
    } else {
        EXPECT_EQ(pixel[0], 1);
        EXPECT_EQ(pixel[1], 0);
    }
}

TEST_F(FrameThreadTest, StopWhileAModuleWaitsReturnsWithinOneSecondAndClosingExits)
{
    CompileAndLoad("wait", WaitingScript(kWaitUntilStopped));
    cLoadedWaitModule module;
    ASSERT_TRUE(module.IsLoaded());
    ASSERT_TRUE(RunUntilTheModuleWaits(module));
    EXPECT_LT(SecondsToPress(kToolStop), 1.0);
    EXPECT_TRUE(frame->bIdle);
    EXPECT_EQ(module.Waiting(), 0);
    // Usable: the program goes on from where it stopped.
    Press(kToolStep);
    EXPECT_EQ(Variable("r"), 2.0f);

    Press(kToolReset);
    ASSERT_TRUE(RunUntilTheModuleWaits(module));
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(frame->Close(true));
    EXPECT_LT(SecondsSince(start), 1.0);
    frame = nullptr; // destroyed when the application is next idle
}

TEST_F(FrameThreadTest, AModuleThatIgnoresTheStopLeavesTheWindowUsable)
{
    CompileAndLoad("stuck", WaitingScript(kWaitUntilReleased));
    cLoadedWaitModule module;
    ASSERT_TRUE(module.IsLoaded());
    ASSERT_TRUE(RunUntilTheModuleWaits(module));
    // The bound, with room for a loaded machine.
    EXPECT_LT(SecondsToPress(kToolStop), 3.0);
    EXPECT_FALSE(frame->bIdle) << "the worker is still inside the module";
    // The tools that would need the core wait for the worker, boundedly, and
    // leave everything as it was.
    const wxString title = frame->GetTitle();
    const std::string file = frame->sCurrentFile;
    Press(kToolStep);
    Press(kToolReload);
    dialogs.sOpenPath = Compile("other", "a = 1\nend\n");
    Press(kToolOpen);
    EXPECT_TRUE(frame->Simulation().IsLoaded());
    EXPECT_EQ(Variable("r"), 1.0f);
    EXPECT_EQ(frame->GetTitle(), title) << "the frame names the file still loaded";
    EXPECT_EQ(frame->sCurrentFile, file);

    // When the module returns, the stopped run ends by itself.
    module.Release();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(frame->Simulation().nPC, 2) << "the stop took effect after the module call";
}

TEST_F(FrameThreadTest, ClosingWhileAModuleNeverReturnsEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string path = Compile("stuck", WaitingScript(kWaitUntilReleased));
    EXPECT_EXIT(
        {
            frame->LoadFile(path);
            cLoadedWaitModule module;
            wxCommandEvent run(wxEVT_TOOL, kToolRun);
            frame->ProcessWindowEvent(run);
            PumpUntil([&] { return module.Waiting() == 1; });
            frame->Close(true);
            std::exit(3); // not reached when the close ends the process
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FrameThreadTest, RunPressedBeforeTheEndNoticeIsHandledStartsTheNextRun)
{
    CompileAndLoad("again", "i = i + 1\nend\n");
    Press(kToolRun);
    // The worker reaches the end; its end notice stays queued while no
    // events are handled. Reset and Run are pressed meanwhile.
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!frame->pRunThread->HasFinished() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(frame->pRunThread->HasFinished());
    Press(kToolReset);
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(frame->Simulation().nPC, 2) << "Run started a second run after the reset";
    EXPECT_EQ(Variable("i"), 1.0f);
    EXPECT_EQ(Status(), "Simulating: FINISHED");
}

TEST_F(FrameThreadTest, TheEndOfARunShowsTheVariablesItComputed)
{
    CompileAndLoad("sum", "i = 0\n#loop\ni = i + 1\nif(i, <, 500)\njump(#loop)\nendif\nend\n");
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(GridCell(0, 1), "500.000000");
}

TEST_F(FrameThreadTest, AColourRegisterIsRedrawnWhenItsPlaneIsWritten)
{
    CompileAndLoad("planes", "!create_reg('c', 4, 4)\n!create_reg('p', 4, 4)\n"
                             "colour(reg[c], reg[p], reg[p], reg[p])\nreg[p] = 200\nend\n");
    Press(kToolStep);
    Press(kToolStep);
    const unsigned char* pixel = frame->Simulation().pRegisters[0]->image->GetData();
    EXPECT_EQ(pixel[0], 200);
    EXPECT_EQ(pixel[1], 200);
    EXPECT_EQ(pixel[2], 200);
}

TEST_F(FrameThreadTest, EveryRegisterTheRunChangedIsDrawnAtItsEnd)
{
    // The program writes the register again and again while the GUI thread
    // draws, then leaves a value that only the final picture shows.
    CompileAndLoad("final", "!create_reg('r', 32, 32)\ni = 0\n#loop\nreg[r] = i\ni = i + 1\n"
                            "if(i, <, 20000)\njump(#loop)\nendif\nreg[r] = 50\nend\n");
    Press(kToolRun);
    ASSERT_TRUE(PumpUntil([this] {
        Press(kToolPointAnalysis);
        return frame->bIdle;
    })) << "the run never ended";
    EXPECT_EQ(Status(), "Simulating: FINISHED");
    const unsigned char* pixel = frame->Simulation().pRegisters[0]->image->GetData();
    // Palette 0 of 50.
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 126);
}

TEST_F(FrameThreadTest, RunAndStopAThousandTimes)
{
    CompileAndLoad("endless", kEndless);
    for (int i = 0; i < 1000; ++i) {
        Press(kToolRun);
        ASSERT_FALSE(frame->bIdle);
        Press(kToolStop);
        // A worker that a busy machine keeps from its next instruction past
        // the stop's own bound ends through its end notice instead.
        ASSERT_TRUE(frame->bIdle || WaitForRunEnd()) << "run " << i << " never ended";
    }
    // The stopped runs' end notices find nothing to end.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(frame->bIdle);
    EXPECT_GT(Variable("i"), 0.0f);
}

TEST_F(FrameThreadTest, TheRunThreadUsesOrdinaryTimeSharing)
{
    CompileAndLoad("endless", kEndless);
    long tid = RunAndGetWorkerThread();
    EXPECT_EQ(sched_getscheduler(static_cast<pid_t>(tid)), SCHED_OTHER);
    EXPECT_LE(getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), getpriority(PRIO_PROCESS, 0));
    Press(kToolStop);

    Press(kToolLowPriority);
    tid = RunAndGetWorkerThread();
    // Idle scheduling could starve the stopped worker, and with it the GUI
    // thread that waits for it, on busy cores.
    EXPECT_EQ(sched_getscheduler(static_cast<pid_t>(tid)), SCHED_OTHER);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), 19);
    Press(kToolStop);
}

TEST_F(FrameThreadTest, AStepIntoAWaitingModuleLeavesTheWindowLiveAndStopEndsIt)
{
    CompileAndLoad("wait", WaitingScript(kWaitUntilStopped));
    cLoadedWaitModule module;
    ASSERT_TRUE(module.IsLoaded());
    ASSERT_TRUE(StepUntilTheModuleWaits(module));
    ExpectTheRunToolsWait("Simulating: STEPPING...");
    EXPECT_EQ(module.Waiting(), 1);

    ExpectStopEndsIt();
    EXPECT_EQ(module.Waiting(), 0);
    EXPECT_EQ(frame->Simulation().nPC, 2) << "the stop took effect after the module call";
    // Usable: the next Step goes on from there, and finishes as a Step does.
    Press(kToolStep);
    EXPECT_EQ(Variable("r"), 2.0f);
    EXPECT_EQ(Status().rfind("Last instruction took ", 0), 0u) << Status();

    Press(kToolReset);
    ASSERT_TRUE(StepUntilTheModuleWaits(module));
    ExpectClosingEndsIt();
}

TEST_F(FrameThreadTest, AWalkIntoAWaitingModuleLeavesTheWindowLiveAndStopEndsIt)
{
    CompileAndLoad("wait", WaitingScript(kWaitUntilStopped));
    cLoadedWaitModule module;
    ASSERT_TRUE(module.IsLoaded());
    Press(kToolWalk);
    ASSERT_TRUE(PumpUntil([&] { return module.Waiting() == 1; }));
    EXPECT_TRUE(frame->IsWalking());
    ExpectTheRunToolsWait("Simulating: WALKING...");

    ExpectStopEndsIt();
    EXPECT_EQ(module.Waiting(), 0);
    // No tick follows the stop.
    wxMilliSleep(3 * frame->nWalkInterval);
    wxTheApp->ProcessPendingEvents();
    wxYield();
    EXPECT_EQ(frame->Simulation().nPC, 2);

    Press(kToolReset);
    Press(kToolWalk);
    ASSERT_TRUE(PumpUntil([&] { return module.Waiting() == 1; }));
    ExpectClosingEndsIt();
}

TEST_F(FrameThreadTest, AStepIntoALoopingMacroLeavesTheWindowLiveAndStopEndsIt)
{
    CompileAndLoad("spin", kSpinningMacro, false);
    ASSERT_TRUE(StepIntoTheSpinningMacro());
    ExpectTheRunToolsWait("Simulating: STEPPING...");

    ExpectStopEndsIt();
    float stopped = Variable("a");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(Variable("a"), stopped) << "nothing runs after the stop";
    // Usable: Reset and Step work as before.
    Press(kToolReset);
    EXPECT_EQ(frame->Simulation().nPC, 0);
    EXPECT_EQ(Variable("a"), 0.0f);

    ASSERT_TRUE(StepIntoTheSpinningMacro());
    ExpectClosingEndsIt();
}

TEST_F(FrameThreadTest, OnlyTheWorkerTellsTheModulesThatARunEndsWhenItReturnsAtOnce)
{
    CompileAndLoad("quick", std::string("!import('") + WAIT_MODULE_PATH + "')\nr = 1\nbreakpoint\nr = 2\nend\n");
    cLoadedWaitModule module;
    ASSERT_TRUE(module.IsLoaded());
    const int before = module.ThreadStops();
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
    EXPECT_EQ(module.ThreadStops(), before + 1) << "once, by the worker at the end of its run";
    // Steps never start a thread run, so they never end one.
    Press(kToolStep);
    Press(kToolStep);
    EXPECT_EQ(frame->Simulation().nPC, 4);
    EXPECT_EQ(module.ThreadStops(), before + 1);
}

// A Reset while a Step goes round a macro ends the Step where a Reset at any
// other time leaves the program: at address 0, every variable 0, the listing
// on its row, and nothing run after it, also when address 0 is the macro.
class ResetDuringAStep : public FrameThreadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ResetDuringAStep, EndsItAtAddressZeroWithEveryVariableZero)
{
    CompileAndLoad("spin", SpinningMacroBefore(GetParam()), false);
    const int linesBefore = GetParam() == kSpinAfterTwoLines ? 2 : 0;
    for (int i = 0; i < linesBefore; ++i) {
        Press(kToolStep);
    }
    PressWithoutWaiting(kToolStep);
    ASSERT_TRUE(PumpUntil([this] { return Variable("a") > 20.0f; }));
    ASSERT_TRUE(frame->IsStepping());

    PressWithoutWaiting(kToolReset);
    EXPECT_TRUE(PumpUntil([this] { return !frame->IsStepping(); }, std::chrono::seconds(10)))
        << "the Step went on after the reset";
    EXPECT_EQ(frame->Simulation().nPC, 0);
    for (const char* name : {"m", "a"}) {
        EXPECT_EQ(Variable(name), 0.0f) << name;
    }
    EXPECT_EQ(GridCell(0, 1), "0.000000");
    int32_t address = -1;
    EXPECT_EQ(RunToAddress(std::string(frame->pCodeDisplay->GetRowText(frame->pCodeDisplay->GetHighlightRow()).To8BitData()),
                           address),
              eRunToRow::Address);
    EXPECT_EQ(address, 0) << "the listing stands on another row";
    EXPECT_TRUE(frame->bIdle);

    // The next Step starts from address 0, as after any Reset.
    if (GetParam() == kSpinAfterTwoLines) {
        Press(kToolStep);
        EXPECT_EQ(Variable("m"), 7.0f);
        EXPECT_EQ(frame->Simulation().nPC, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ResetDuringAStep, ::testing::Values(kSpinAfterTwoLines, kSpinAtAddressZero),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.param == kSpinAfterTwoLines ? "MacroAfterTwoLines" : "MacroAtAddressZero";
                         });

// Reload, or Open of another file, while a Step goes round a macro: the Step
// ends and the file loaded stands at its start, as after any load.
class LoadDuringAStep : public FrameThreadTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoadDuringAStep, EndsItAndTheFileStandsAtItsStart)
{
    const std::string other = Compile("other", "b = 3\nend\n");
    dialogs.sOpenPath = other;
    CompileAndLoad("spin", SpinningMacroBefore(kSpinAfterTwoLines), false);
    Press(kToolStep);
    Press(kToolStep);
    PressWithoutWaiting(kToolStep);
    ASSERT_TRUE(PumpUntil([this] { return Variable("a") > 20.0f; }));

    Press(GetParam());
    EXPECT_FALSE(frame->IsStepping());
    EXPECT_TRUE(frame->bIdle);
    ASSERT_TRUE(frame->Simulation().IsLoaded());
    EXPECT_EQ(frame->Simulation().nPC, 0);
    for (int32_t i = 0; i < frame->Simulation().nVariables; ++i) {
        EXPECT_EQ(frame->Simulation().pVariables[i]->value, 0.0f) << frame->Simulation().pVariables[i]->GetName();
    }
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(frame->sCurrentFile, GetParam() == kToolOpen ? other : folder.WithSlash() + "spin.olven");
    // Nothing of the ended Step reaches the loaded file.
    wxTheApp->ProcessPendingEvents();
    wxYield();
    EXPECT_EQ(frame->Simulation().nPC, 0);
    Press(kToolStep);
    EXPECT_EQ(frame->Simulation().nPC, 1);
}

INSTANTIATE_TEST_SUITE_P(Tools, LoadDuringAStep, ::testing::Values(kToolReload, kToolOpen),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kToolReload ? "Reload" : "Open";
                         });

// Safe Mode pressed while a Step goes round a macro reaches the core between
// two of its instructions; the Step goes on, as a run does.
TEST_F(FrameThreadTest, SafeModeDuringAStepLeavesItGoingOn)
{
    CompileAndLoad("spin", SpinningMacroBefore(kSpinAtAddressZero), false);
    PressWithoutWaiting(kToolStep);
    ASSERT_TRUE(PumpUntil([this] { return Variable("a") > 20.0f; }));
    Press(kToolSafeMode);
    const float pressed = Variable("a");
    EXPECT_TRUE(PumpUntil([&] { return Variable("a") > pressed + 20.0f; })) << "the Step stopped";
    EXPECT_TRUE(frame->IsStepping());
    EXPECT_FALSE(frame->pToolBar->GetToolState(kToolSafeMode));
    Press(kToolStop);
    EXPECT_FALSE(frame->IsStepping());
}
