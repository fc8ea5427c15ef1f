// The frame's side of the core's requests: statuses, boxes and window
// effects of every served id, served on the GUI thread directly and, end to
// end, from a run's worker.
#include "FrameFixture.h"

#include "SimRegisterViewer.h"
#include "ThumbnailViewer.h"
#include "DisplayGlobals.h"
#include "Variable.h"

#include <wx/aui/auibook.h>
#include <wx/slider.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>

namespace {

// Two sliders, two registers, two strings.
const char kScript[] =
    "!create_reg('left', 8, 8)\n!create_reg('right', 8, 8)\n"
    "!slider('gain', 0, 100, 50)\n!slider('offset', 0, 100, 10)\n"
    "message('first text')\nmessage('second text')\nend\n";

struct cBoxCase {
    CoreInterruptId id;
    int32_t argument;
    const char* status; // nullptr: the status stays as it was
    const char* caption;
    const char* text;
};

// Each cBoxCase row runs ShowsItsStatusAndBox once, on a frame freshly made by FrameTest.
class InterruptBoxTest : public FrameTest, public ::testing::WithParamInterface<cBoxCase> {};

// The argument is shifted by one so that the -1 case gives "Arg0" and the name holds no minus
// sign, which googletest does not accept in parameter names; SetSlider with 25 gives "Arg26".
std::string CaseName(const ::testing::TestParamInfo<cBoxCase>& info)
{
    return "Id" + std::to_string(info.param.id) + "Arg" + std::to_string(info.param.argument + 1);
}

} // namespace

TEST_P(InterruptBoxTest, ShowsItsStatusAndBox)
{
    const cBoxCase& c = GetParam();
    CompileAndLoad("interrupts", kScript);
    // A known status is set first, so that cases with a null status can check that serving the id
    // left it untouched.
    frame->SetStatusText("before");
    frame->ServeInterrupt(c.id, c.argument);
    EXPECT_EQ(Status(), c.status != nullptr ? c.status : "before");
    if (c.caption == nullptr) {
        EXPECT_TRUE(dialogs.boxes.empty());
        return;
    }
    // The box checks below run only when the case names a caption, and exactly one box must have
    // come up.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, c.caption);
    EXPECT_EQ(dialogs.boxes[0].text, c.text);
    // Only the icon and button bits are compared: an information icon with OK alone, no Cancel.
    EXPECT_EQ(dialogs.boxes[0].style & (wxICON_MASK | wxOK | wxCANCEL), wxICON_INFORMATION | wxOK);
    // The box comes up with no parent window.
    EXPECT_FALSE(dialogs.boxes[0].hasParent);
}

// kScript declares sliders 0 and 1 only, so SetSlider 2 (one past the end), 25 and -1 all warn;
// ShowMessage 70 lies past the script's two strings in the same way.
INSTANTIATE_TEST_SUITE_P(
    Frame, InterruptBoxTest,
    ::testing::Values(
        cBoxCase{Breakpoint, 0, "Simulating: BREAKPOINT!", nullptr, nullptr},
        cBoxCase{PerformanceReport, 250, nullptr, "Performance Measurment",
                 "The last tick-tock block executed in approximately 250 ms.\nThis information has been recorded in "
                 "the file 'performance.txt"},
        cBoxCase{SetSlider, 25, nullptr, "Slider Warning", "Slider 25 does not exist!"},
        cBoxCase{SetSlider, 2, nullptr, "Slider Warning", "Slider 2 does not exist!"},
        cBoxCase{SetSlider, -1, nullptr, "Slider Warning", "Slider -1 does not exist!"},
        cBoxCase{RegisterSizeError, 0, nullptr, "Register Size Error",
                 "Registers are not compatible in this operation"},
        cBoxCase{VersionTooOld, 0, "Version of OLVEN is too old for the Algorithm!", "Version Check Failure",
                 "This version of OLVEN may be too old to execute this algorithm properly. Please use an updated "
                 "version of OLVEN."},
        cBoxCase{VariableCheckFailed, 0, nullptr, "Variable Check Error",
                 "This check failed, and the program was halted."},
        cBoxCase{ShowMessage, 70, nullptr, "Message", "String 70 does not exist!"}),
    CaseName);

TEST_F(FrameTest, ShowMessageShowsThatEntryOfTheStringTable)
{
    CompileAndLoad("interrupts", kScript);
    // The index is looked up rather than written in, so the test does not depend on where "second
    // text" sits in pStrings.
    auto entry = std::find(frame->Simulation().pStrings.begin(), frame->Simulation().pStrings.end(), "second text");
    ASSERT_NE(entry, frame->Simulation().pStrings.end());
    // The argument is the entry's offset in pStrings, narrowed to the int32_t the interrupt takes.
    frame->ServeInterrupt(ShowMessage, static_cast<int32_t>(entry - frame->Simulation().pStrings.begin()));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Message");
    EXPECT_EQ(dialogs.boxes[0].text, "second text");
}

TEST_F(FrameTest, SetSliderMovesTheSliderToItsTruncatedValue)
{
    CompileAndLoad("interrupts", kScript);
    // The core's value is written straight into io.value; SetSlider 1 then copies it to the
    // widget, and 42.7 shows as 42, so the value is truncated, not rounded.
    frame->Simulation().io.value[1] = 42.7f;
    frame->ServeInterrupt(SetSlider, 1);
    EXPECT_EQ(frame->pSliders[1]->GetValue(), 42);
    // Slider 0 keeps its declared start value of 50, since only the named slider moves.
    EXPECT_EQ(frame->pSliders[0]->GetValue(), 50);
    EXPECT_FLOAT_EQ(frame->Simulation().io.value[1], 42.7f) << "the block keeps the core's value";
    EXPECT_TRUE(dialogs.boxes.empty());

    // Values no slider can show end at its range.
    frame->Simulation().io.value[1] = 1e30f;
    // 1e30 lies far above the 0..100 range and shows as 100.
    frame->ServeInterrupt(SetSlider, 1);
    EXPECT_EQ(frame->pSliders[1]->GetValue(), 100);
    frame->Simulation().io.value[1] = std::nanf("");
    // NaN shows as 0, the minimum of this slider's range.
    frame->ServeInterrupt(SetSlider, 1);
    EXPECT_EQ(frame->pSliders[1]->GetValue(), 0);
}

TEST_F(FrameTest, NumericViewInterruptsSetFlagAndToolTogether)
{
    CompileAndLoad("interrupts", kScript);
    frame->ServeInterrupt(NumericViewOn, 0);
    EXPECT_TRUE(bNumericView);
    EXPECT_TRUE(frame->pToolBar->GetToolState(kToolNumericView));
    frame->ServeInterrupt(NumericViewOff, 0);
    // Serving NumericViewOff twice checks that it sets the view off rather than toggling it, for
    // both the flag and the tool.
    frame->ServeInterrupt(NumericViewOff, 0);
    EXPECT_FALSE(bNumericView);
    EXPECT_FALSE(frame->pToolBar->GetToolState(kToolNumericView));

    // The origin ids store their argument unchanged in the globals nNumericOriginX and
    // nNumericOriginY.
    frame->ServeInterrupt(NumericOriginX, 3);
    frame->ServeInterrupt(NumericOriginY, 5);
    EXPECT_EQ(nNumericOriginX, 3);
    EXPECT_EQ(nNumericOriginY, 5);
}

TEST_F(FrameTest, ShowRegisterOpensThatViewerAndIgnoresOtherIndexes)
{
    CompileAndLoad("interrupts", kScript);
    // There is one slot per register, and both are empty until a register is shown.
    ASSERT_EQ(frame->pViewers.size(), 2u);
    frame->ServeInterrupt(ShowRegister, 1);
    EXPECT_EQ(frame->pViewers[0], nullptr);
    ASSERT_NE(frame->pViewers[1], nullptr);
    EXPECT_TRUE(frame->pViewers[1]->IsOpen());
    EXPECT_EQ(frame->GetActiveChild(), frame->pViewers[1]);
    // Index 2 is one past the last register and -1 lies before the first; neither makes a viewer.
    frame->ServeInterrupt(ShowRegister, 2);
    frame->ServeInterrupt(ShowRegister, -1);
    EXPECT_EQ(frame->pViewers[0], nullptr);
}

TEST_F(FrameTest, AClosedViewerIsMadeAgainOnTheNextShow)
{
    CompileAndLoad("interrupts", kScript);
    frame->ShowRegisterViewer(0);
    cSimRegisterViewer* first = frame->pViewers[0];
    // Close(true) empties the slot at once, before the window itself is gone.
    first->Close(true);
    EXPECT_EQ(frame->pViewers[0], nullptr);
    // Idle processing lets the toolkit destroy the closed window before a new viewer is made for
    // slot 0.
    wxTheApp->ProcessIdle();
    frame->ShowRegisterViewer(0);
    ASSERT_NE(frame->pViewers[0], nullptr);
    EXPECT_TRUE(frame->pViewers[0]->IsOpen());
}

TEST_F(FrameTest, TileShowsEveryOpenViewerOneAboveTheOther)
{
    // The client area is made tall enough for three viewers stacked one above the other.
    frame->SetClientSize(1200, 900);
    CompileAndLoad("three", "!create_reg('a', 8, 8)\n!create_reg('b', 8, 8)\n!create_reg('c', 8, 8)\nend\n");
    for (int32_t i = 0; i < 3; ++i) {
        frame->ShowRegisterViewer(i);
    }
    // Tiling again keeps the order.
    for (int round = 0; round < 2; ++round) {
        frame->ServeInterrupt(::TileViewers, 0);
        PumpUntil([] { return true; });
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(frame->pViewers[i]->IsShownOnScreen()) << i;
        }
        // Viewer i-1 must end at or above the top of viewer i, and each must have a height, so
        // that the viewers neither overlap nor collapse.
        for (int32_t i = 1; i < 3; ++i) {
            wxRect above = frame->pViewers[i - 1]->GetScreenRect();
            wxRect below = frame->pViewers[i]->GetScreenRect();
            EXPECT_LE(above.GetBottom(), below.GetTop()) << "round " << round << ", viewer " << i;
            EXPECT_GT(below.height, 0);
        }
    }
}

TEST_F(FrameTest, RefreshVariablesUpdatesTheGrid)
{
    CompileAndLoad("vars", "a = 1\nb = 2\nend\n");
    // pVariables[1] is b; after RefreshVariables the grid's row 1, column 1 shows the new value
    // with six decimals.
    frame->Simulation().pVariables[1]->value = 2.5f;
    frame->ServeInterrupt(RefreshVariables, 0);
    EXPECT_EQ(GridCell(1, 1), "2.500000");
}

TEST_F(FrameTest, AMessageDuringARunIsShownAndStopsTheRun)
{
    CompileAndLoad("interrupts", kScript);
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Message");
    EXPECT_EQ(dialogs.boxes[0].text, "first text");
    // A PC of 1 shows that the run stopped right after its first instruction, the first message,
    // so the second message never comes up.
    EXPECT_EQ(frame->Simulation().nPC, 1);
    EXPECT_EQ(Status(), "") << "neither a breakpoint nor the end";
}

TEST_F(FrameTest, WindowRequestsFromARunAreCarriedOutOnTheGuiThread)
{
    CompileAndLoad("requests",
                   "!create_reg('a', 8, 8)\n!create_reg('b', 8, 8)\n!slider('gain', 0, 100, 50)\n"
                   "numeric_view(1)\nshow(reg[b])\nset_slider(0, 20)\nend\n");
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Status(), "Simulating: FINISHED");
    EXPECT_TRUE(bNumericView);
    EXPECT_TRUE(frame->pToolBar->GetToolState(kToolNumericView));
    EXPECT_EQ(frame->pViewers[0], nullptr);
    ASSERT_NE(frame->pViewers[1], nullptr);
    EXPECT_TRUE(frame->pViewers[1]->IsOpen());
    // set_slider(0, 20) moves slider 0 from its start of 50 to 20.
    EXPECT_EQ(frame->pSliders[0]->GetValue(), 20);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FrameTest, RedrawRequestsDuringARunShowTheRunningLine)
{
    CompileAndLoad("redraw", "!create_reg('r', 4, 4)\nreg[r] = 3\nredraw(reg[r])\nbreakpoint\nend\n");
    frame->ShowRegisterViewer(0);
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
    frame->RedrawRegister(2, 0);
    // The status names a running line even though the run has already stopped at the breakpoint.
    EXPECT_EQ(Status(), "Simulating: RUNNING Line 2");
}
