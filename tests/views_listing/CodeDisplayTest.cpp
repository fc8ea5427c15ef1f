// The listing window: highlighting the current line, opening macro rows by
// activation, the rows Run To reads, and how it looks.
#include "CodeDisplay.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace {

// Each line is "flags|text". Closed, the program lists as 11 rows: directive 0, comment 1, "a = 1"
// 2 (address 0), label 3, macro call 4, blank 5, then "c = b + a" at 6 (address 5) through "end"
// at 10 (address 9). The call row shows address 1, the address of its first expansion line; its
// four expansion lines take addresses 1 to 4 and stay hidden until the call is opened.
const char* const kProgram =
    "P|!include('refcore.ovs')\n"
    "CB|// a short program\n"
    "x|a = 1\n"
    "L|#top\n"
    "M|b = twice(a)\n"
    "x>|start_macro(0)\n"
    "x>|t = a + a\n"
    "x>|b = t + 1\n"
    "x>|end_macro(0)\n"
    "B|\n"
    "x|\tc = b + a\n"
    "x|if(c, <, 10)\n"
    "x|jump(#top)\n"
    "x|endif\n"
    "x|end\n";

// The display is created as a child of the frame, so destroying the frame in TearDown also
// destroys the display; the frame is shown before LoadCode so the list holds real rows.
class ListingCodeDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "listing", wxPoint(0, 0), wxSize(640, 320));
        display = new cCodeDisplay(frame);
        frame->Show();
        display->LoadCode(kProgram);
    }
    void TearDown() override { frame->Destroy(); }

    // Sends a list activation straight to the list control's handler, as a double click or Enter
    // on the row would, without needing the display to deliver input.
    void Activate(long item)
    {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, display->pListCtrl->GetId());
        event.SetEventObject(display->pListCtrl);
        event.m_itemIndex = item;
        display->pListCtrl->GetEventHandler()->ProcessEvent(event);
    }

    // GetRowText gives "" for row -1, so this reads "" when nothing is highlighted.
    wxString HighlightedText() const { return display->GetRowText(display->GetHighlightRow()); }

    wxFrame* frame = nullptr;
    cCodeDisplay* display = nullptr;
};

TEST_F(ListingCodeDisplay, LoadHighlightsAddressZero)
{
    EXPECT_EQ(11, display->pListCtrl->GetItemCount());
    // Row 2 is the first code row, and address 0 is current after a load.
    EXPECT_EQ(2, display->GetHighlightRow());
    EXPECT_EQ("    0    : a = 1", HighlightedText());
    EXPECT_EQ(0, display->GetCurrentPC());
}

TEST_F(ListingCodeDisplay, ShowLineMovesTheHighlightToTheRowOfTheAddress)
{
    // Address 6 lands on row 7; address 1 lands on the closed call row, which shows the address of
    // its first expansion line.
    display->ShowLine(6);
    EXPECT_EQ("    6    : if(c, <, 10)", HighlightedText());
    display->ShowLine(1);
    EXPECT_EQ("    1 [+]: b = twice(a)", HighlightedText());
    EXPECT_EQ(1, display->GetCurrentPC());
}

// Address 2 has no visible row while the call is closed, so the highlight stays on row 6 (address
// 5) while GetCurrentPC still records 2; an address past the program's end is handled the same
// way.
TEST_F(ListingCodeDisplay, AddressInsideAClosedMacroKeepsTheOldHighlight)
{
    display->ShowLine(5);
    display->ShowLine(2);
    EXPECT_EQ("    5    :     c = b + a", HighlightedText());
    EXPECT_EQ(2, display->GetCurrentPC());
    display->ShowLine(1000);
    EXPECT_EQ("    5    :     c = b + a", HighlightedText());
}

TEST_F(ListingCodeDisplay, OpeningTheMacroMovesTheHighlightInsideIt)
{
    display->ShowLine(2);
    // Opening the call at row 4 inserts its four expansion rows (11 to 15). Address 2 is then row
    // 6, after start_macro at row 5, and the highlight follows the current address there.
    Activate(4);
    EXPECT_EQ(15, display->pListCtrl->GetItemCount());
    EXPECT_EQ("      [-]: b = twice(a)", display->GetRowText(4));
    EXPECT_EQ(6, display->GetHighlightRow());
    EXPECT_EQ("    2    : t = a + a", HighlightedText());

    // Closed again, the current address is hidden: nothing is highlighted.
    Activate(4);
    EXPECT_EQ(11, display->pListCtrl->GetItemCount());
    EXPECT_EQ(-1, display->GetHighlightRow());
}

TEST_F(ListingCodeDisplay, ActivatingRowsThatAreNoMacroCallChangesNothing)
{
    // Rows 0, 1, 2, 3, 9 and 10 are the directive, comment, code, label, endif and end rows; none
    // is a macro call.
    for (long item : {0L, 1L, 2L, 3L, 9L, 10L}) {
        Activate(item);
        EXPECT_EQ(11, display->pListCtrl->GetItemCount()) << item;
        EXPECT_EQ(2, display->GetHighlightRow()) << item;
    }
}

TEST_F(ListingCodeDisplay, RunToReadsTheSelectedRowAndItsText)
{
    EXPECT_EQ(-1, display->GetSelectedRow());
    // Selects row 7 as a user click would; the selection is what Run To reads.
    display->pListCtrl->SetItemState(7, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(7, display->GetSelectedRow());
    EXPECT_EQ("    6    : if(c, <, 10)", display->pListCtrl->GetItemText(7));
    EXPECT_EQ("         : // a short program", display->GetRowText(1));
    // Rows past the end and negative rows read as "", never as a failure.
    EXPECT_EQ("", display->GetRowText(11));
    EXPECT_EQ("", display->GetRowText(-1));
}

TEST_F(ListingCodeDisplay, ReloadClosesMacrosAndEmptyTextEmptiesTheList)
{
    // The macro is opened and address 3 made current before the reload, so the test shows that a
    // reload resets both.
    Activate(4);
    display->ShowLine(3);
    display->LoadCode(kProgram);
    EXPECT_EQ(11, display->pListCtrl->GetItemCount());
    EXPECT_EQ(2, display->GetHighlightRow());
    display->LoadCode("");
    EXPECT_EQ(0, display->pListCtrl->GetItemCount());
    EXPECT_EQ(-1, display->GetHighlightRow());
}

TEST_F(ListingCodeDisplay, ListFillsThePanel)
{
    display->SetSize(0, 0, 500, 200);
    // The size event is sent by hand so the resize handler runs now instead of waiting for the
    // display to deliver it.
    wxSizeEvent event(wxSize(500, 200), display->GetId());
    display->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(display->GetClientSize(), display->pListCtrl->GetSize());
    EXPECT_EQ(wxPoint(0, 0), display->pListCtrl->GetPosition());
}

TEST_F(ListingCodeDisplay, Screenshot)
{
    // The macro is opened and an address inside it highlighted, so the saved picture shows
    // expanded rows and the highlight together.
    Activate(4);
    display->ShowLine(3);
    display->SetSize(frame->GetClientSize());
    const wxBitmap shot = CaptureWindow(display);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_TRUE(SaveScreenshot(display, "listing"));
}

} // namespace
