#include "VariableGridColumns.h"

#include <wx/dcclient.h>
#include <wx/grid.h>

#include <algorithm>

namespace {

// Room for the cell's own margins on either side of the text.
const int kCellMargins = 8;
// The Variable column keeps at least this much, enough for a few letters
// and the "...", even beside a value wider than the grid.
const int kMinNameWidth = 40;

int TextWidth(wxGrid& grid, const wxString& text, const wxFont& font)
{
    wxClientDC dc(grid.GetGridWindow());
    dc.SetFont(font);
    return dc.GetTextExtent(text).x + kCellMargins;
}

} // namespace

void ElideVariableNames(wxGrid& grid)
{
    wxGridCellAttr* names = new wxGridCellAttr();
    names->SetFitMode(wxGridFitMode::Ellipsize(wxELLIPSIZE_END));
    grid.SetColAttr(0, names);
}

void FitVariableColumns(wxGrid& grid, const wxString& widestValue, bool growOnly)
{
    const int available = grid.GetGridWindow()->GetClientSize().x;
    int value = std::max(TextWidth(grid, widestValue, grid.GetDefaultCellFont()),
                         TextWidth(grid, grid.GetColLabelValue(1), grid.GetLabelFont()));
    if (growOnly) {
        value = std::max(value, grid.GetColSize(1));
    }
    const int name = std::max(kMinNameWidth, available - value);
    if (grid.GetColSize(0) != name || grid.GetColSize(1) != value) {
        grid.SetColSize(0, name);
        grid.SetColSize(1, value);
    }
}
