#include "VariableGridColumns.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

// Room for the cell's own margins on either side of the text.
const int kCellMargins = 8;
// The Variable column keeps at least this much, enough for a few letters
// and the "...", even beside a value wider than the grid.
const int kMinNameWidth = 40;

// Room the header keeps free on either side of its label.
const int kLabelMargin = 2;

// Draws a column label that does not fit cut with "..." at its end, as the
// names are, where the toolkit would clip a centred label at both sides.
class cElidingColumnHeader : public wxGridColumnHeaderRendererDefault {
public:
    void DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect, int horizAlign,
                   int vertAlign, int textOrientation) const override
    {
        const wxString shown =
            wxControl::Ellipsize(value, dc, wxELLIPSIZE_END, std::max(0, rect.width - 2 * kLabelMargin));
        wxGridColumnHeaderRendererDefault::DrawLabel(grid, dc, shown, rect, horizAlign, vertAlign, textOrientation);
    }
};

class cVariableGridLook : public wxGridCellAttrProvider {
public:
    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int) override { return header; }

private:
    cElidingColumnHeader header;
};

// The width the columns really have on screen: the grid less its row
// labels and its vertical scroll bar. The grid always has more rows than
// it can show, so the bar is always there, even while the toolkit has not
// yet given it its room and the cell area still reaches under it.
int VisibleColumnsWidth(wxGrid& grid)
{
    const int beside = grid.GetSize().x - grid.GetRowLabelSize() - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &grid);
    return std::min(grid.GetGridWindow()->GetClientSize().x, beside);
}

int TextWidth(wxGrid& grid, const wxString& text, const wxFont& font)
{
    wxClientDC dc(grid.GetGridWindow());
    dc.SetFont(font);
    return dc.GetTextExtent(text).x + kCellMargins;
}

} // namespace

void ElideVariableNames(wxGrid& grid)
{
    grid.GetTable()->SetAttrProvider(new cVariableGridLook);
    wxGridCellAttr* names = new wxGridCellAttr();
    names->SetFitMode(wxGridFitMode::Ellipsize(wxELLIPSIZE_END));
    grid.SetColAttr(0, names);
}

void FitVariableColumns(wxGrid& grid, const wxString& widestValue, bool growOnly)
{
    const int available = VisibleColumnsWidth(grid);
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
