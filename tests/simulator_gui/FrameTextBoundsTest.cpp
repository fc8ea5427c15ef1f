// Texts of any length that the frame shows: a box shows its caption as its
// title and at most the beginning of a huge text, the grid at most the
// beginning of a huge name, and its Value column shows every value whole.
#include "FrameFixture.h"

#include "ShownText.h"
#include "Variable.h"

#include <wx/dcclient.h>
#include <wx/grid.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The index of a text in the loaded string table.
int32_t StringIndex(cSimulatorFrame* frame, const std::string& text)
{
    // The table as loaded; the test below changes one of its entries in place, so the frame sees
    // the change without a reload.
    const std::vector<std::string>& strings = frame->Simulation().pStrings;
    // The distance from the start to the first equal entry is its index; a text absent from the
    // table gives the table's size.
    return static_cast<int32_t>(std::find(strings.begin(), strings.end(), text) - strings.begin());
}

} // namespace

TEST_F(FrameTest, TheMessageBoxShowsItsTitle)
{
    CompileAndLoad("message", "message('hello')\nend\n");
    // Serves the message interrupt directly, without running the program; the fixture records each
    // box the frame shows in dialogs.boxes.
    frame->ServeInterrupt(ShowMessage, StringIndex(frame, "hello"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Message");
    EXPECT_TRUE(dialogs.boxes[0].bTitleShown);
    EXPECT_EQ(dialogs.boxes[0].text, "hello");
}

TEST_F(FrameTest, AHugeMessageShowsOnlyItsBeginning)
{
    CompileAndLoad("message", "message('hello')\nend\n");
    const int32_t index = StringIndex(frame, "hello");
    // Twenty million characters: the box gets only kBoxTextCharacters of them followed by
    // kCutMarker, and the check at the end shows the string table still holds the whole text.
    frame->Simulation().pStrings.at(index) = std::string(20'000'000, 'x');
    frame->ServeInterrupt(ShowMessage, index);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, std::string(kBoxTextCharacters, 'x') + kCutMarker);
    EXPECT_EQ(frame->Simulation().pStrings[index].size(), 20'000'000u);
}

TEST_F(FrameTest, AHugeVariableNameShowsOnlyItsBeginningInTheGrid)
{
    // The compiled file with the variable's name made a million characters
    // long; the code refers to variables by index, not by name.
    std::string path = Compile("longname", "gain = 1\nend\n");
    std::stringstream text;
    // Read in binary so that the offsets found below match the bytes written back.
    text << std::ifstream(path, std::ios::binary).rdbuf();
    std::string file = text.str();
    // The search starts at the VARIABLES section, so an earlier "gain" line elsewhere in the file
    // is not taken.
    size_t name = file.find("\ngain\n", file.find("VARIABLES\n"));
    ASSERT_NE(name, std::string::npos);
    const std::string longName(1'000'000, 'n');
    // name points at the newline before "gain"; skipping it and replacing 4 characters swaps
    // exactly the word "gain" for the long name.
    file.replace(name + 1, 4, longName);
    frame->LoadFile(folder.Write("longname.olven", file));
    ASSERT_TRUE(frame->Simulation().IsLoaded());

    // Row 0 shows the first kCellTextCharacters of the name and kCutMarker, while the variable
    // keeps its full name.
    EXPECT_EQ(GridCell(0, 0), std::string(kCellTextCharacters, 'n') + kCutMarker);
    EXPECT_EQ(frame->Simulation().pVariables[0]->GetName(), longName);
    // One Step runs `gain = 1`, and the value shows with six decimals.
    Press(kToolStep);
    frame->UpdateVariableGrid();
    EXPECT_EQ(GridCell(0, 1), "1.000000");
}

TEST_F(FrameTest, TheValueColumnShowsTheLongestValueWhole)
{
    CompileAndLoad("values", "small = 1\nhuge = 2\nend\n");
    // Width before any huge value, to show that the column grows.
    const int before = frame->pVariableGrid->GetColSize(1);
    frame->Simulation().pVariables[1]->value = -FLT_MAX;
    frame->UpdateVariableGrid();
    const std::string shown = GridCell(1, 1);
    // Large magnitudes switch to exponent form with nine significant digits, so -FLT_MAX reads
    // whole.
    EXPECT_EQ(shown, "-3.40282347e+38");
    wxClientDC dc(frame->pVariableGrid->GetGridWindow());
    // Measured in the grid's own cell font, so the width compared is the width the grid draws.
    dc.SetFont(frame->pVariableGrid->GetDefaultCellFont());
    EXPECT_GT(frame->pVariableGrid->GetColSize(1), dc.GetTextExtent(shown).x);
    EXPECT_GT(frame->pVariableGrid->GetColSize(1), before);

    // Later, shorter values leave the column as wide.
    const int widened = frame->pVariableGrid->GetColSize(1);
    frame->Simulation().pVariables[1]->value = 2.0f;
    frame->UpdateVariableGrid();
    // The column grows for long values and never shrinks back.
    EXPECT_EQ(frame->pVariableGrid->GetColSize(1), widened);
}

// The grid as the frame places it: every value can be read in full beside
// its name, with the "Value" header in view and nothing to scroll sideways.
TEST_F(FrameTest, HugeAndTinyValuesShowReadablyWithTheValueHeaderInView)
{
    frame->SetClientSize(1300, 900);
    wxSizeEvent size(frame->GetSize());
    // The size event lays out the frame at its new size before the file loads.
    frame->ProcessWindowEvent(size);
    CompileAndLoad("extremes", "big = 3.4e38\nneg = -3.4e38\nlowest = 1\ntiny = 1\nplain = 1\nend\n");
    for (int i = 0; i < 3; ++i) {
        // Three Steps store big, neg and lowest; the three assignments below then overwrite
        // lowest, tiny and plain.
        Press(kToolStep);
    }
    frame->Simulation().pVariables[2]->value = -FLT_MAX;
    frame->Simulation().pVariables[3]->value = 0.0000004f;
    frame->Simulation().pVariables[4]->value = -12.5f;
    frame->UpdateVariableGrid();
    // 3.4e38 is stored as the nearest float, which nine digits show as 3.39999995e+38; 0.0000004
    // likewise shows as 4.00000005e-07, while -12.5 keeps the six-decimal form.
    const char* expected[] = {"3.39999995e+38", "-3.39999995e+38", "-3.40282347e+38", "4.00000005e-07", "-12.500000"};
    wxGrid& grid = *frame->pVariableGrid;
    wxClientDC dc(grid.GetGridWindow());
    dc.SetFont(grid.GetDefaultCellFont());
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(GridCell(row, 1), expected[row]);
        EXPECT_GT(grid.GetColSize(1), dc.GetTextExtent(expected[row]).x) << expected[row] << " shows whole";
    }
    EXPECT_EQ(std::strtof(GridCell(0, 1).c_str(), nullptr), 3.4e38f) << "the text reads back as the value";
    // Idle processing lets the toolkit finish laying out the shown grid before its widths are
    // read.
    wxTheApp->ProcessIdle();
    PumpUntil([&grid] { return grid.IsShownOnScreen(); });
    // The smaller of the two widths, so that room taken by a vertical scroll bar or by the row
    // labels counts either way.
    const int shown = std::min(grid.GetGridWindow()->GetClientSize().x, grid.GetClientSize().x - grid.GetRowLabelSize());
    EXPECT_LE(grid.GetColSize(0) + grid.GetColSize(1), shown) << "the Value column reaches beyond what the grid shows";
    int viewX = 0;
    int viewY = 0;
    grid.GetViewStart(&viewX, &viewY);
    EXPECT_EQ(viewX, 0) << "scrolled sideways, the header out of view";
    EXPECT_GE(grid.GetColSize(0), 40) << "the names keep room beside the values";
    SaveScreenshot("frame_variable_grid_extremes.png");
}

TEST_F(FrameTest, TheGridFitsItsColumnsToItsPanelAndCutsNamesNotValues)
{
    frame->SetClientSize(1300, 900);
    wxSizeEvent size(frame->GetSize());
    frame->ProcessWindowEvent(size);
    CompileAndLoad("fitted", "a_variable_with_a_rather_long_name = 1\nb = 2\nend\n");
    wxGrid& grid = *frame->pVariableGrid;
    frame->Simulation().pVariables[0]->value = 34880000.0f;
    frame->Simulation().pVariables[1]->value = -12.5f;
    frame->UpdateVariableGrid();
    ASSERT_EQ(GridCell(0, 1), "34880000.000000");

    // Resizing the frame leaves the grid panel at 200 by 300.
    EXPECT_EQ(frame->pGridPanel->GetSize(), wxSize(200, 300)) << "the panel keeps its place";
    EXPECT_EQ(grid.GetSize(), wxSize(200, 300));
    const int width = grid.GetGridWindow()->GetClientSize().x;
    EXPECT_LE(grid.GetColSize(0) + grid.GetColSize(1), width) << "no sideways scrolling";
    // Together with the line above: the two columns fill the grid window to within one pixel.
    EXPECT_GE(grid.GetColSize(0) + grid.GetColSize(1), width - 1) << "the columns fill the grid";
    wxClientDC dc(grid.GetGridWindow());
    dc.SetFont(grid.GetDefaultCellFont());
    EXPECT_GT(grid.GetColSize(1), dc.GetTextExtent("34880000.000000").x) << "the value shows whole";
    // The name column is narrower than the long name, so the name is what gets cut.
    EXPECT_LT(grid.GetColSize(0), dc.GetTextExtent("a_variable_with_a_rather_long_name").x);
    const wxGridCellAttrPtr names(grid.GetTable()->GetAttr(0, 0, wxGridCellAttr::Any));
    ASSERT_TRUE(names);
    EXPECT_EQ(names->GetFitMode().GetEllipsizeMode(), wxELLIPSIZE_END)
        << "a name that does not fit ends in ...";
    // The cut is only drawn: the cell's text is still the whole name.
    EXPECT_EQ(GridCell(0, 0), "a_variable_with_a_rather_long_name") << "the cell keeps the whole name";
    SaveScreenshot("frame_variable_grid.png");
}

TEST_F(FrameTest, AfterReloadTheGridsColumnsFitTheWidthItShows)
{
    frame->SetSize(0, 0, 1300, 1000);
    frame->Show();
    CompileAndLoad("reloaded", "a_variable_with_a_rather_long_name = 1\nb = 2\nend\n");
    // Reload runs on a frame already shown, the case where the scroll bar takes its room after the
    // columns are fitted.
    Press(kToolReload);
    ASSERT_TRUE(frame->Simulation().IsLoaded());
    // The toolkit gives the grid's scroll bar its room after the load.
    wxTheApp->ProcessIdle();
    PumpUntil([this] { return frame->pVariableGrid->IsShownOnScreen(); });
    wxGrid& grid = *frame->pVariableGrid;
    // Same measure as in the extremes test: the columns must fit beside the scroll bar and row
    // labels.
    const int shown = std::min(grid.GetGridWindow()->GetClientSize().x, grid.GetClientSize().x - grid.GetRowLabelSize());
    EXPECT_LE(grid.GetColSize(0) + grid.GetColSize(1), shown)
        << "the Value column reaches under the scroll bar or beyond the grid";
    wxClientDC dc(grid.GetGridWindow());
    dc.SetFont(grid.GetDefaultCellFont());
    EXPECT_GT(grid.GetColSize(1), dc.GetTextExtent(GridCell(0, 1)).x) << "the value shows whole";
    EXPECT_EQ(GridCell(0, 1), "0.00000");
    SaveScreenshot("frame_variable_grid_after_reload.png");
}
