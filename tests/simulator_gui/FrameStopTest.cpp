// One Stop ends what is under way: an instruction that enters a module's
// wait only after the modules were first told that the run stops still
// ends, whether it does so while Stop waits for the worker or after; and
// a Step that does not return takes the window's slider moves between its
// instructions, as a run does.
#include "FrameFixture.h"

#include "LoadedWaitModule.h"
#include "SimulatorThread.h"

#include <wx/slider.h>

#include <thread>

namespace {

// Without debug information one Step covers the whole macro call, which
// loops, counting its rounds in n, until slider 0 is above 0.
const char kSliderWait[] = "!slider('go', 0, 100, 0)\n"
                           "!macro_def\nawait($v, $n)\n!macro_begin\n#top\n$n = $n + 1\n$v = slider(0)\n"
                           "if($v, <, 1)\njump(#top)\nendif\n!macro_end\n"
                           "v = 0\nn = 0\nawait(v, n)\nend\n";

constexpr int kEvidenceBoundMs = 5000;

} // namespace

class FrameStopTest : public FrameTest {
protected:
    // Runs until the module's call works, deaf to stops, before its wait.
    bool RunUntilTheModuleHolds(const cLoadedWaitModule& module)
    {
        Press(kToolRun);
        return PumpUntil([&] { return module.Holding() == 1; });
    }

    void MoveSlider(int index, int position)
    {
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, kFirstSliderId + index, position);
        event.SetEventObject(frame->pSliders[index]);
        frame->pSliders[index]->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(FrameStopTest, AWaitEnteredAfterTheFirstReleaseEndsWithTheSameStop)
{
    CompileAndLoad("late", WaitingScript(kWaitAfterHold));
    cLoadedWaitModule module;
    ASSERT_TRUE(module.IsLoaded());
    ASSERT_TRUE(RunUntilTheModuleHolds(module));
    // The module goes on to its wait once it has been told that the run
    // stops, while Stop still waits for the worker.
    const int toldBefore = module.ThreadStops();
    std::thread worker([&] {
        if (module.AwaitThreadStops(toldBefore + 1, kEvidenceBoundMs)) {
            module.Let();
        }
    });
    Press(kToolStop);
    worker.join();
    EXPECT_TRUE(PumpUntil([this] { return frame->bIdle; }, std::chrono::milliseconds(kEvidenceBoundMs)))
        << "the run did not end with one Stop";
    EXPECT_EQ(module.Waiting(), 0);
    EXPECT_EQ(frame->Simulation().nPC, 2) << "the stop took effect after the module call";
    EXPECT_EQ(Status(), "");
    module.Let(); // for a module that was never told
}

TEST_F(FrameStopTest, AWaitEnteredAfterStopGaveUpWaitingStillEnds)
{
    CompileAndLoad("later", WaitingScript(kWaitAfterHold));
    cLoadedWaitModule module;
    ASSERT_TRUE(module.IsLoaded());
    ASSERT_TRUE(RunUntilTheModuleHolds(module));
    Press(kToolStop);
    EXPECT_FALSE(frame->bIdle) << "the module still works";
    // Only now does the module enter its wait: the modules are still being
    // told that the run stops, and the stopped run ends by itself.
    module.Let();
    EXPECT_TRUE(WaitForRunEnd()) << "the stopped run waits for a second Stop";
    EXPECT_EQ(module.Waiting(), 0);
    EXPECT_EQ(frame->Simulation().nPC, 2);
}

TEST_F(FrameStopTest, AStepIntoAMacroWaitingForASliderReturnsWhenTheSliderMoves)
{
    CompileAndLoad("slider", kSliderWait, false);
    Press(kToolStep);
    Press(kToolStep);
    PressWithoutWaiting(kToolStep);
    ASSERT_TRUE(PumpUntil([this] { return Variable("n") > 20.0f; })) << "the Step never reached the macro's loop";
    ASSERT_TRUE(frame->IsStepping());
    MoveSlider(0, 5);
    const bool returned =
        PumpUntil([this] { return !frame->IsStepping(); }, std::chrono::milliseconds(kEvidenceBoundMs));
    EXPECT_TRUE(returned) << "the Step never saw the slider move";
    if (!returned) {
        Press(kToolStop);
        return;
    }
    EXPECT_EQ(Variable("v"), 5.0f);
    EXPECT_TRUE(frame->bIdle);
    EXPECT_EQ(Status().rfind("Last instruction took ", 0), 0u) << Status();
    EXPECT_EQ(frame->Simulation().io.value[0], 5.0f);
}
