// cArrayPanel - the client area of a register viewer: one register painted
// as a stretched picture, or as enlarged numbered cells with an overview.
//
// The geometry and colours of a paint are worked out by the plain functions
// below, which need no window; the panel only draws what they give.
#ifndef OLVEN_SIMULATOR_ARRAY_ARRAYPANEL_H
#define OLVEN_SIMULATOR_ARRAY_ARRAYPANEL_H

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/pen.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class cArray;
class cPalette;
class cSimRegisterViewer;
class wxDC;

// Size of one cell of the numeric view, in pixels.
constexpr int kNumericCellWidth = 48;
constexpr int kNumericCellHeight = 32;

// The numeric view's overview of the whole register takes a fifth of the
// client area in each direction, inset by a 2-pixel frame.
constexpr int kOverviewDivisor = 5;
constexpr int kOverviewInset = 2;

// Truncates toward zero, saturating at the int range; NaN gives 0. Screen
// arithmetic on sizes of 0 (a collapsed window, an empty register) yields
// infinities that a plain cast would turn into undefined behaviour.
int TruncateToInt(double v);

// The cells of `array` in the rectangle `cells`, drawn through `palette` and
// stretched by nearest neighbour over an image of `size` pixels: pixel
// (px, py) shows cell (cells.x + px * cells.width / size.x, cells.y + py *
// cells.height / size.y), the same cell that a click there names. Cells
// outside the array are black. An empty rectangle or size gives an image
// that is not ok.
wxImage PaletteImage(const cArray& array, const cPalette& palette, const wxRect& cells,
                     wxSize size);

// The numeric view of an array in a client area: how many whole cells fit,
// the margins that centre them, and the array position of the top-left cell.
struct cNumericLayout {
    int cols = 0;
    int rows = 0;
    int marginX = 0;
    int marginY = 0;
    int originX = 0;
    int originY = 0;
};

// Lays the numeric view out for the requested origin. An origin that would
// show cells past the array's right or bottom edge is lowered until the last
// column or row is the array's last; it never goes below 0, so an array
// smaller than the view starts in the top-left cell.
cNumericLayout NumericLayout(wxSize client, uint32_t arrayWidth, uint32_t arrayHeight,
                             int originX, int originY);

// One printed value of the numeric view: its text's top-left corner and text.
struct cNumericCell {
    wxPoint position;
    wxString text;
};

// Every visible cell, column by column; cells beyond the array read 0.0.
std::vector<cNumericCell> NumericCells(const cArray& array, const cNumericLayout& layout);

// Where the overview of the whole register goes in the numeric view, and the
// zoom window marking the shown cells on it (corners of the four lines).
struct cOverviewGeometry {
    wxRect frame;
    wxRect image;
    wxPoint zoomTopLeft;
    wxPoint zoomBottomRight;
};

cOverviewGeometry OverviewGeometry(wxSize client, uint32_t arrayWidth, uint32_t arrayHeight,
                                   const cNumericLayout& layout);

class cArrayPanel : public wxPanel {
public:
    cArrayPanel(cSimRegisterViewer* viewer, cArray* array);
    ~cArrayPanel() override;

    void SetArray(cArray* array);
    void SetNumeric(bool numeric);

    // Draws the panel's picture for a client area of `client` pixels. Paint
    // events draw on the window; anything else (a screenshot) may pass its
    // own device context.
    void Paint(wxDC& dc, wxSize client);

    bool bNumeric = false;
    // A colour register's own display image, painted instead of drawing
    // pArray through the palette; not owned.
    wxImage* pColourImage = nullptr;
    wxPen penMarker;
    wxPen penFrame;
    cArray* pArray = nullptr;
    cSimRegisterViewer* pViewer = nullptr;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void PassToViewer(wxMouseEvent& event);

    void PaintNumeric(wxDC& dc, wxSize client);

    wxDECLARE_EVENT_TABLE();
};

#endif
