// Step, Walk, Run, Run To, Stop, Reset and closing, on scripts compiled for
// refcore.
#include "FrameFixture.h"

#include "CodeDisplay.h"
#include "Array.h"
#include "Register.h"
#include "SimRegisterViewer.h"

#include <wx/timer.h>

namespace {

// Addresses 0, 1, 2.
const char kThreeLines[] = "a = 1\nb = a + 2\nend\n";

// 1000 rounds of a loop, then the end; `end` is at address 5.
const char kLoop[] = "i = 0\n#loop\ni = i + 1\nif(i, <, 1000)\njump(#loop)\nendif\nend\n";

// Never ends by itself.
const char kEndless[] = "i = 0\n#loop\ni = i + 1\njump(#loop)\n";

// The listing row that shows `address`.
long RowOfAddress(const cCodeDisplay& listing, int32_t address)
{
    // Every row is scanned; only the text before the first colon counts, trimmed on both sides,
    // and rows whose text there does not parse as a number are passed over.
    for (long row = 0; row < listing.pListCtrl->GetItemCount(); ++row) {
        wxString text = listing.GetRowText(row);
        long shown = -1;
        if (text.BeforeFirst(':').Trim(false).Trim(true).ToLong(&shown) && shown == address) {
            return row;
        }
    }
    ADD_FAILURE() << "no row shows address " << address;
    // If no row matches, the test is failed and -1 is returned.
    return -1;
}

void Select(cCodeDisplay& listing, long row)
{
    // The mask limits the change to the selected bit, leaving the row's other states as they were.
    listing.pListCtrl->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

} // namespace

TEST_F(FrameTest, StepExecutesOneInstructionAndHighlightsTheNextLine)
{
    CompileAndLoad("three", kThreeLines);
    Press(kToolStep);
    // After one step the PC, the listing's current PC and the highlighted row all point to address
    // 1.
    EXPECT_EQ(frame->Simulation().nPC, 1);
    EXPECT_EQ(Variable("a"), 1.0f);
    EXPECT_EQ(frame->pCodeDisplay->GetCurrentPC(), 1);
    EXPECT_EQ(frame->pCodeDisplay->GetHighlightRow(), RowOfAddress(*frame->pCodeDisplay, 1));
    EXPECT_EQ(Status().rfind("Last instruction took ", 0), 0u) << Status();
    EXPECT_EQ(GridCell(0, 0), "a");
    // Updates made after a step show six decimals, unlike the loader's five.
    EXPECT_EQ(GridCell(0, 1), "1.000000");

    Press(kToolStep);
    EXPECT_EQ(Variable("b"), 3.0f);
    EXPECT_EQ(GridCell(1, 1), "3.000000");
}

TEST_F(FrameTest, StepAfterTheEndOnlyReportsFinished)
{
    CompileAndLoad("three", kThreeLines);
    // Three steps run all three instructions, end included; the fourth step only reports FINISHED
    // and leaves the PC where it was.
    for (int i = 0; i < 3; ++i) {
        Press(kToolStep);
    }
    int32_t pc = frame->Simulation().nPC;
    frame->SetStatusText("before");
    Press(kToolStep);
    EXPECT_EQ(Status(), "Simulating: FINISHED");
    EXPECT_EQ(frame->Simulation().nPC, pc);
}

TEST_F(FrameTest, RunGoesToTheEndOnTheWorkerAndReportsFinished)
{
    CompileAndLoad("loop", kLoop);
    Press(kToolRun);
    // bIdle is false straight after the press because the run goes on on the worker.
    EXPECT_FALSE(frame->bIdle);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Status(), "Simulating: FINISHED");
    EXPECT_EQ(Variable("i"), 1000.0f);
    // The worker pointer is cleared once the run ends.
    EXPECT_EQ(frame->pRunThread, nullptr);
    // The end redraws the listing at the last instruction.
    EXPECT_EQ(frame->pCodeDisplay->GetCurrentPC(), frame->Simulation().nPC);

    // A second Run after the end does nothing.
    frame->SetStatusText("after");
    Press(kToolRun);
    EXPECT_TRUE(frame->bIdle);
    EXPECT_EQ(Status(), "after");
}

TEST_F(FrameTest, RunToTheSelectedRowStopsThereWithABreakpoint)
{
    CompileAndLoad("loop", kLoop);
    // Address 5 is end; Run To stops there after all 1000 rounds, with the breakpoint status and
    // no box.
    Select(*frame->pCodeDisplay, RowOfAddress(*frame->pCodeDisplay, 5));
    Press(kToolRunTo);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
    EXPECT_EQ(frame->Simulation().nPC, 5);
    EXPECT_EQ(Variable("i"), 1000.0f);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Run To the instruction after one that asks for something (a box, a
// viewer): the user sees it, then the run stops at the target.
TEST_F(FrameTest, RunToKeepsTheRequestOfTheInstructionBeforeTheTarget)
{
    // The declaration takes no address, so a = 1 is at 0, the message at 1, b = 2 at 2, show at 3,
    // c = 3 at 4 and end at 5.
    CompileAndLoad("message", "!create_reg('r', 4, 4)\na = 1\nmessage('hello')\nb = 2\nshow(reg[r])\nc = 3\nend\n");
    Select(*frame->pCodeDisplay, RowOfAddress(*frame->pCodeDisplay, 2));
    Press(kToolRunTo);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Message");
    EXPECT_EQ(dialogs.boxes[0].text, "hello");
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
    EXPECT_EQ(frame->Simulation().nPC, 2);

    // A request that does not stop a run by itself stops it there too.
    frame->pCodeDisplay->pListCtrl->SetItemState(RowOfAddress(*frame->pCodeDisplay, 2), 0, wxLIST_STATE_SELECTED);
    Select(*frame->pCodeDisplay, RowOfAddress(*frame->pCodeDisplay, 4));
    Press(kToolRunTo);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_NE(frame->pViewers[0], nullptr);
    EXPECT_TRUE(frame->pViewers[0]->IsOpen());
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
    EXPECT_EQ(frame->Simulation().nPC, 4);
    EXPECT_EQ(Variable("c"), 0.0f);

    // The stopper stays in force: stepping over the message shows it again.
    Press(kToolReset);
    // After Reset, the first step runs a = 1 and the second runs the message, which brings up a
    // second box.
    Press(kToolStep);
    Press(kToolStep);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text, "hello");
}

TEST_F(FrameTest, RunToTheRowAfterTheExamplesShowOpensTheViewer)
{
    frame->LoadFile(CompileExample("edge_detect"));
    ASSERT_TRUE(frame->Simulation().IsLoaded());
    const cCodeDisplay& listing = *frame->pCodeDisplay;
    long showAddress = -1;
    // The example's show(reg[edges]) row is found by its text, and its address is parsed from
    // before the colon; the target is the next address.
    for (long row = 0; row < listing.pListCtrl->GetItemCount() && showAddress < 0; ++row) {
        wxString text = listing.GetRowText(row);
        if (text.Contains("show(reg[edges])")) {
            ASSERT_TRUE(text.BeforeFirst(':').Trim(false).Trim(true).ToLong(&showAddress)) << text;
        }
    }
    ASSERT_GE(showAddress, 0);
    Select(*frame->pCodeDisplay, RowOfAddress(listing, static_cast<int32_t>(showAddress + 1)));
    Press(kToolRunTo);
    ASSERT_TRUE(WaitForRunEnd());
    // The test expects the edges register at index 3 of the example.
    cSimRegisterViewer* edges = frame->pViewers[3];
    ASSERT_NE(edges, nullptr);
    EXPECT_TRUE(edges->IsOpen());
    EXPECT_EQ(frame->Simulation().nPC, showAddress + 1);
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
}

TEST_F(FrameTest, RunToRefusesRowsWithoutAnAddress)
{
    CompileAndLoad("three", kThreeLines);
    // The first press has no selection, the second selects row 0, and the third uses the armed row
    // 500 with row 0 deselected; each brings up one box.
    Press(kToolRunTo);
    // Row 0 is the include directive; a row far beyond the listing shows
    // nothing at all.
    Select(*frame->pCodeDisplay, 0);
    Press(kToolRunTo);
    frame->pCodeDisplay->pListCtrl->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    frame->ArmRunTo(500);
    Press(kToolRunTo);
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    const char* texts[] = {"You have not selected a line to run to.",
                           "You cannot run to that line, there is no code, therefore, no target address",
                           "You cannot run to that line, there is no code, therefore, no target address"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogs.boxes[i].caption, "Error!");
        EXPECT_EQ(dialogs.boxes[i].text, texts[i]);
        // All three boxes use the caption "Error!" with an information icon and OK.
        EXPECT_EQ(dialogs.boxes[i].style & (wxICON_MASK | wxOK), wxICON_INFORMATION | wxOK);
    }
    EXPECT_TRUE(frame->bIdle);
    // No run started, so the PC stays at 0.
    EXPECT_EQ(frame->Simulation().nPC, 0);
}

TEST_F(FrameTest, AnArmedRowServesTheNextRunToAndEveryReload)
{
    std::string path = Compile("loop", kLoop);
    frame->LoadFile(path);
    // ArmRunTo takes a listing row, so address 5 is turned into its row first.
    frame->ArmRunTo(static_cast<int32_t>(RowOfAddress(*frame->pCodeDisplay, 5)));
    EXPECT_EQ(frame->Simulation().nPC, 0) << "arming runs nothing";
    Press(kToolRunTo);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(frame->Simulation().nPC, 5);

    // Consumed: without a selection the next Run To has no row.
    Press(kToolRunTo);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "You have not selected a line to run to.");

    // Reload starts the armed Run To again, so the run ends once more at address 5 with a
    // breakpoint.
    Press(kToolReload);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(frame->Simulation().nPC, 5);
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
}

TEST_F(FrameTest, ABreakpointStopsTheRunAndRunGoesOnFromIt)
{
    // The breakpoint is at address 1; the first run stops after it, with a set and b not yet run.
    CompileAndLoad("bp", "a = 1\nbreakpoint\nb = 2\nend\n");
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
    EXPECT_EQ(Variable("a"), 1.0f);
    EXPECT_EQ(Variable("b"), 0.0f);

    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Status(), "Simulating: FINISHED");
    EXPECT_EQ(Variable("b"), 2.0f);
}

TEST_F(FrameTest, StopAndStepEndARunningWorker)
{
    CompileAndLoad("endless", kEndless);
    Press(kToolRun);
    // The worker has run some rounds before Stop, so there is a live run to end.
    ASSERT_TRUE(PumpUntil([this] { return Variable("i") > 10.0f; }));
    Press(kToolStop);
    EXPECT_TRUE(frame->bIdle);
    EXPECT_EQ(frame->pRunThread, nullptr);
    EXPECT_EQ(Status(), "");
    float stopped = Variable("i");
    // The worker is gone: nothing changes the variable any more.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(Variable("i"), stopped);

    // A Step during a run ends the worker, then executes one instruction itself.
    Press(kToolRun);
    ASSERT_FALSE(frame->bIdle);
    Press(kToolStep);
    EXPECT_TRUE(frame->bIdle);
    EXPECT_EQ(Status().rfind("Last instruction took ", 0), 0u) << Status();
}

TEST_F(FrameTest, WalkExecutesOnTheTimerUntilTheEnd)
{
    CompileAndLoad("three", kThreeLines);
    Press(kToolWalk);
    EXPECT_TRUE(frame->IsWalking());
    // Walk executes instructions on a timer and keeps IsWalking true until the end.
    ASSERT_TRUE(PumpUntil([this] { return !frame->IsWalking(); }));
    EXPECT_EQ(Status(), "Simulating: FINISHED");
    EXPECT_EQ(Variable("b"), 3.0f);
    EXPECT_EQ(GridCell(1, 1), "3.000000");
}

TEST_F(FrameTest, AStepEndsAWalk)
{
    CompileAndLoad("endless", kEndless);
    Press(kToolWalk);
    // A PC above 1 means the walk has reached the jump at address 2.
    ASSERT_TRUE(PumpUntil([this] { return frame->Simulation().nPC > 1; }));
    Press(kToolStep);
    EXPECT_FALSE(frame->IsWalking());
}

TEST_F(FrameTest, WalkStopsAtABreakpoint)
{
    CompileAndLoad("bp", "a = 1\nbreakpoint\nb = 2\nend\n");
    Press(kToolWalk);
    ASSERT_TRUE(PumpUntil([this] { return !frame->IsWalking(); }));
    EXPECT_EQ(Status(), "Simulating: BREAKPOINT!");
    // The walk stops with the PC at 2, one past the breakpoint instruction at address 1.
    EXPECT_EQ(frame->Simulation().nPC, 2);
}

TEST_F(FrameTest, ResetClearsRegistersVariablesAndTheAddress)
{
    CompileAndLoad("reset", "!create_reg('r', 4, 4)\nreg[r] = 5\nx = 7\nend\n");
    // Two steps run reg[r] = 5, then x = 7; element (1, 1) stands for the whole register.
    Press(kToolStep);
    Press(kToolStep);
    ASSERT_EQ(frame->Simulation().pRegisters[0]->data->Get(1, 1), 5.0f);
    ASSERT_EQ(Variable("x"), 7.0f);
    Press(kToolReset);
    EXPECT_EQ(frame->Simulation().nPC, 0);
    EXPECT_EQ(frame->Simulation().pRegisters[0]->data->Get(1, 1), 0.0f);
    EXPECT_EQ(Variable("x"), 0.0f);
    EXPECT_EQ(GridCell(0, 1), "0.000000");
    EXPECT_EQ(frame->pCodeDisplay->GetCurrentPC(), 0);
    // The program runs again from the start.
    Press(kToolStep);
    EXPECT_EQ(frame->Simulation().nPC, 1);
}

TEST_F(FrameTest, ResetDuringARunRestartsTheRunFromAddressZero)
{
    CompileAndLoad("endless", kEndless);
    // The loader's five-decimal zero differs from the six-decimal zero written after a reset, so
    // the wait below sees the reset's redraw, not the first load.
    ASSERT_EQ(GridCell(0, 1), "0.00000") << "as the loader wrote it";
    Press(kToolRun);
    // Waiting until i passes 1000 makes a reset back to zero easy to tell apart.
    ASSERT_TRUE(PumpUntil([this] { return Variable("i") > 1000.0f; }));
    Press(kToolReset);
    // The worker resets between two instructions and has the GUI thread
    // show it, grid included, while it waits: the grid then holds the
    // zeroed value.
    ASSERT_TRUE(PumpUntil([this] { return GridCell(0, 1) == "0.000000"; }));
    EXPECT_FALSE(frame->bIdle) << "the run goes on";
    ASSERT_TRUE(PumpUntil([this] { return Variable("i") > 10.0f; }));
    Press(kToolStop);
    EXPECT_TRUE(frame->bIdle);
}

TEST_F(FrameTest, ToolsDoNothingWithNothingLoaded)
{
    frame->SetStatusText("idle");
    // Every run-control tool is pressed with nothing loaded.
    for (int tool : {kToolStep, kToolWalk, kToolRun, kToolRunTo, kToolStop, kToolReset, kToolReload}) {
        Press(tool);
    }
    EXPECT_EQ(Status(), "idle");
    EXPECT_FALSE(frame->IsWalking());
    EXPECT_TRUE(frame->bIdle);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FrameTest, ARuntimeErrorShowsItsBoxAndTheStepGoesOn)
{
    CompileAndLoad("missing", "a = 1\nfrobnicate(a)\nb = 2\nend\n");
    Press(kToolStep);
    Press(kToolStep);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "RUNTIME ERROR!");
    EXPECT_EQ(dialogs.boxes[0].text, "Cannot Find Resource! - Line: 2\nA resource has been accessed that does not exist.");
    EXPECT_EQ(dialogs.boxes[0].style & wxICON_MASK, wxICON_ERROR);
    EXPECT_FALSE(dialogs.boxes[0].hasParent);
    // The PC is 2: the failing instruction still counts as executed.
    EXPECT_EQ(frame->Simulation().nPC, 2);
}

TEST_F(FrameTest, ARuntimeErrorDuringARunIsShownByTheGuiThread)
{
    CompileAndLoad("missing", "a = 1\nfrobnicate(a)\nb = 2\nend\n");
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "RUNTIME ERROR!");
    EXPECT_EQ(Variable("b"), 2.0f) << "the run goes on after the box";
    EXPECT_EQ(Status(), "Simulating: FINISHED");
}

TEST_F(FrameTest, ClosingDuringARunEndsItAndClosesTheFrame)
{
    CompileAndLoad("endless", kEndless);
    Press(kToolRun);
    ASSERT_TRUE(PumpUntil([this] { return Variable("i") > 10.0f; }));
    // Closing during a run ends the worker, releases the core and empties the variables.
    EXPECT_TRUE(frame->Close(true));
    EXPECT_TRUE(frame->bIdle);
    EXPECT_EQ(frame->Simulation().pCore, nullptr);
    EXPECT_EQ(frame->Simulation().nVariables, 0);
    frame = nullptr; // destroyed when the application is next idle
}
