#include "ArrayPanel.h"

#include "Array.h"
#include "DisplayGlobals.h"
#include "Palette.h"
#include "SimRegisterViewer.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/font.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const wxColour kNumberColour(255, 255, 0);
const int kNumberOffsetX = 6;
const int kNumberOffsetY = 10;

// wxImage sizes its buffer with int arithmetic; anything larger is refused
// rather than overflowing it.
bool ImageSizeFits(int width, int height)
{
    return width > 0 && height > 0
        && static_cast<int64_t>(width) * height * 3 <= static_cast<int64_t>(INT_MAX);
}

wxRect WholeArray(const cArray& array)
{
    return wxRect(0, 0, static_cast<int>(std::min<uint32_t>(array.width, INT_MAX)),
                  static_cast<int>(std::min<uint32_t>(array.height, INT_MAX)));
}

// Lowers `origin` so that `shown` cells from it end at the array's edge, then
// keeps it at 0 or above.
int ClampOrigin(int origin, uint32_t extent, int shown)
{
    int64_t last = static_cast<int64_t>(extent) - shown;
    int64_t clamped = std::min<int64_t>(origin, last);
    return static_cast<int>(std::max<int64_t>(clamped, 0));
}

void DrawImage(wxDC& dc, const wxImage& image, wxPoint at)
{
    if (image.IsOk()) {
        dc.DrawBitmap(wxBitmap(image), at, false);
    }
}

} // namespace

int TruncateToInt(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

wxImage PaletteImage(const cArray& array, const cPalette& palette, const wxRect& cells,
                     wxSize size)
{
    if (cells.width <= 0 || cells.height <= 0 || !ImageSizeFits(size.x, size.y)) {
        return wxImage();
    }
    wxImage image(size.x, size.y, false);
    unsigned char* pixels = image.GetData();
    const size_t rowBytes = static_cast<size_t>(size.x) * 3;

    // The array column under each pixel column, or -1 outside the array.
    std::vector<int64_t> columns(static_cast<size_t>(size.x));
    for (int px = 0; px < size.x; ++px) {
        int64_t x = cells.x + static_cast<int64_t>(px) * cells.width / size.x;
        columns[static_cast<size_t>(px)] = x >= 0 && x < array.width ? x : -1;
    }

    int64_t previousY = 0;
    for (int py = 0; py < size.y; ++py) {
        unsigned char* out = pixels + static_cast<size_t>(py) * rowBytes;
        int64_t y = cells.y + static_cast<int64_t>(py) * cells.height / size.y;
        // Rows that show the same array row as the one above are copies.
        bool sameAsAbove = py > 0 && y == previousY;
        previousY = y;
        if (sameAsAbove) {
            std::memcpy(out, out - rowBytes, rowBytes);
            continue;
        }
        if (y < 0 || y >= array.height) {
            std::memset(out, 0, rowBytes);
            continue;
        }
        // An array without storage reads 0.0 everywhere, as Get does.
        const float* row = array.data != nullptr ? array.data + y * array.width : nullptr;
        for (int px = 0; px < size.x; ++px, out += 3) {
            int64_t x = columns[static_cast<size_t>(px)];
            if (x < 0) {
                out[0] = out[1] = out[2] = 0;
            } else {
                palette.Colour(row != nullptr ? static_cast<double>(row[x]) : 0.0, out);
            }
        }
    }
    return image;
}

cNumericLayout NumericLayout(wxSize client, uint32_t arrayWidth, uint32_t arrayHeight,
                             int originX, int originY)
{
    cNumericLayout layout;
    int w = std::max(client.x, 0);
    int h = std::max(client.y, 0);
    layout.cols = w / kNumericCellWidth;
    layout.rows = h / kNumericCellHeight;
    layout.marginX = (w % kNumericCellWidth) / 2;
    layout.marginY = (h % kNumericCellHeight) / 2;
    layout.originX = ClampOrigin(originX, arrayWidth, layout.cols);
    layout.originY = ClampOrigin(originY, arrayHeight, layout.rows);
    return layout;
}

std::vector<cNumericCell> NumericCells(const cArray& array, const cNumericLayout& layout)
{
    std::vector<cNumericCell> cells;
    cells.reserve(static_cast<size_t>(layout.cols) * layout.rows);
    for (int c = 0; c < layout.cols; ++c) {
        for (int r = 0; r < layout.rows; ++r) {
            // Origins are never negative, so the sums convert to unsigned
            // without wrapping; past the array Get answers 0.0.
            float v = array.Get(static_cast<uint32_t>(layout.originX) + c,
                                static_cast<uint32_t>(layout.originY) + r);
            cNumericCell cell;
            cell.position = wxPoint(c * kNumericCellWidth + layout.marginX + kNumberOffsetX,
                                    r * kNumericCellHeight + layout.marginY + kNumberOffsetY);
            cell.text = wxString::Format("%.1f", static_cast<double>(v));
            cells.push_back(cell);
        }
    }
    return cells;
}

cOverviewGeometry OverviewGeometry(wxSize client, uint32_t arrayWidth, uint32_t arrayHeight,
                                   const cNumericLayout& layout)
{
    int w = std::max(client.x, 0);
    int h = std::max(client.y, 0);
    cOverviewGeometry geometry;
    geometry.frame = wxRect(0, 0, w / kOverviewDivisor + 2 * kOverviewInset,
                            h / kOverviewDivisor + 2 * kOverviewInset);
    geometry.image = wxRect(kOverviewInset, kOverviewInset, w / kOverviewDivisor,
                            h / kOverviewDivisor);

    // Pixels of overview per array cell. An array smaller than the view shows
    // all of itself, so the window ends at the array's edge, not past it.
    double fx = static_cast<double>(w) / arrayWidth / kOverviewDivisor;
    double fy = static_cast<double>(h) / arrayHeight / kOverviewDivisor;
    int64_t endX = std::min<int64_t>(static_cast<int64_t>(layout.originX) + layout.cols, arrayWidth);
    int64_t endY = std::min<int64_t>(static_cast<int64_t>(layout.originY) + layout.rows, arrayHeight);
    geometry.zoomTopLeft = wxPoint(TruncateToInt(layout.originX * fx + kOverviewInset),
                                   TruncateToInt(layout.originY * fy + kOverviewInset));
    geometry.zoomBottomRight = wxPoint(TruncateToInt(static_cast<double>(endX) * fx + kOverviewInset),
                                       TruncateToInt(static_cast<double>(endY) * fy + kOverviewInset));
    return geometry;
}

wxBEGIN_EVENT_TABLE(cArrayPanel, wxPanel)
    EVT_PAINT(cArrayPanel::OnPaint)
    EVT_LEFT_UP(cArrayPanel::OnLeftUp)
    EVT_RIGHT_UP(cArrayPanel::OnRightUp)
wxEND_EVENT_TABLE()

cArrayPanel::cArrayPanel(cSimRegisterViewer* viewer, cArray* array)
    : wxPanel(viewer, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      penMarker(wxColour(255, 255, 0), 1, wxPENSTYLE_SOLID),
      penFrame(wxColour(0, 0, 0), 1, wxPENSTYLE_SOLID),
      pArray(array), pViewer(viewer)
{
    SetBackgroundColour(*wxBLACK);
    nNumericOriginX = 0;
    nNumericOriginY = 0;
    ::SetPalette(ThePalette().number);
}

cArrayPanel::~cArrayPanel() = default;

void cArrayPanel::SetArray(cArray* array)
{
    pArray = array;
}

void cArrayPanel::SetNumeric(bool numeric)
{
    bNumeric = numeric;
}

void cArrayPanel::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    Paint(dc, GetClientSize());
    event.Skip();
}

void cArrayPanel::Paint(wxDC& dc, wxSize client)
{
    if (pArray == nullptr) {
        return;
    }
    if (pColourImage != nullptr) {
        // A colour register has no numeric view and no overview.
        if (pColourImage->IsOk() && client.x > 0 && client.y > 0) {
            DrawImage(dc, pColourImage->Scale(client.x, client.y, wxIMAGE_QUALITY_NORMAL), wxPoint(0, 0));
        }
        return;
    }
    // Drawn afresh from the values on every paint: the core writes them in
    // place and the panel must not depend on anyone marking the register
    // dirty.
    if (bNumeric) {
        PaintNumeric(dc, client);
    } else {
        DrawImage(dc, PaletteImage(*pArray, ThePalette(), WholeArray(*pArray), client), wxPoint(0, 0));
    }
}

void cArrayPanel::PaintNumeric(wxDC& dc, wxSize client)
{
    cNumericLayout layout = NumericLayout(client, pArray->width, pArray->height,
                                          nNumericOriginX, nNumericOriginY);
    nNumericOriginX = layout.originX;
    nNumericOriginY = layout.originY;

    // Only the cells in view are coloured: a block per value over the whole
    // client area.
    wxRect shown(layout.originX, layout.originY, layout.cols, layout.rows);
    DrawImage(dc, PaletteImage(*pArray, ThePalette(), shown, client), wxPoint(0, 0));

    dc.SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_MODERN).Bold()));
    dc.SetTextForeground(kNumberColour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const cNumericCell& cell : NumericCells(*pArray, layout)) {
        dc.DrawText(cell.text, cell.position);
    }

    cOverviewGeometry overview = OverviewGeometry(client, pArray->width, pArray->height, layout);
    dc.SetPen(penFrame);
    dc.DrawRectangle(overview.frame);
    DrawImage(dc, PaletteImage(*pArray, ThePalette(), WholeArray(*pArray), overview.image.GetSize()),
              overview.image.GetPosition());

    const wxPoint& a = overview.zoomTopLeft;
    const wxPoint& b = overview.zoomBottomRight;
    dc.SetPen(penMarker);
    dc.DrawLine(a.x, a.y, b.x, a.y);
    dc.DrawLine(a.x, b.y, b.x, b.y);
    dc.DrawLine(a.x, a.y, a.x, b.y);
    dc.DrawLine(b.x, a.y, b.x, b.y);
}

void cArrayPanel::OnLeftUp(wxMouseEvent& event)
{
    PassToViewer(event);
}

void cArrayPanel::OnRightUp(wxMouseEvent& event)
{
    PassToViewer(event);
}

// The panel covers the viewer's client area from (0, 0), so the event's
// coordinates are the viewer's too.
void cArrayPanel::PassToViewer(wxMouseEvent& event)
{
    if (pViewer != nullptr) {
        pViewer->GetEventHandler()->ProcessEvent(event);
    }
    event.Skip();
}
