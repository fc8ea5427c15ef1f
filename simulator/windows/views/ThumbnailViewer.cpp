/*
 * Lays out and draws every register's thumbnail itself inside one scrolled window. AddThumbnail
 * stacks each entry's band (nTop, nHeight) directly below the previous one and grows the content
 * size. FitToThumbnails turns that size into the virtual size, deferred while any cBatch is open.
 * ButtonRect and CaptionRect derive drawing positions from a band and the layout width. OnDraw and
 * ThumbnailAt binary-search the bands by y, since they are contiguous and in order. The marks
 * nHot, nPressed and nCurrent hold the mouse and keyboard state, and a click or Enter hands the
 * entry's register index to the showViewer callback.
 */
#include "ThumbnailViewer.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

// Widest picture shown unscaled; a button is 2 * kButtonPadding wider, so a 150-pixel picture
// makes a 160-pixel button.
const int kThumbnailWidth = 150;
// Space around the button and the caption, and under the line.
const int kBorder = 3;
// Space between a button's edge and its picture.
const int kButtonPadding = 5;
// Used both as the line's share of each band's height and as the pen width the line is drawn with.
const int kLineHeight = 1;

} // namespace

wxBitmap ThumbnailPicture(const wxImage& image)
{
    // A register without a picture still gets a button, showing nothing.
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return wxBitmap(1, 1);
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w <= kThumbnailWidth)
        return wxBitmap(image);
    // Both sides scale by the same factor: a 600x300 image gives s = 0.25 and a 150x75 picture.
    // Truncation may leave the width a pixel under 150.
    const double s = static_cast<double>(kThumbnailWidth) / w;
    // A very flat register would round to no rows at all.
    const int width = std::max(1, static_cast<int>(w * s));
    // A 3000x2 image gives s = 0.05; 2 * 0.05 = 0.1 truncates to 0, so it is raised to 1.
    const int height = std::max(1, static_cast<int>(h * s));
    // Rescale changes the image it is called on, so it works on a copy and the register's image
    // stays as it is.
    return wxBitmap(image.Copy().Rescale(width, height, wxIMAGE_QUALITY_NORMAL));
}

cThumbnail::cThumbnail(wxImage* image, const wxString& caption, int index)
    : sCaption(caption), pBitmap(std::make_unique<wxBitmap>(ThumbnailPicture(*image))), pImage(image),
      nIndex(index)
{
}

void cThumbnail::Update()
{
    // Only the bitmap is replaced; buttonSize and the band keep the values AddThumbnail computed.
    pBitmap = std::make_unique<wxBitmap>(ThumbnailPicture(*pImage));
}

wxBEGIN_EVENT_TABLE(cThumbnailViewer, wxScrolledWindow)
    EVT_LEFT_DOWN(cThumbnailViewer::OnLeftDown)
    EVT_LEFT_UP(cThumbnailViewer::OnLeftUp)
    EVT_MOTION(cThumbnailViewer::OnMotion)
    EVT_LEAVE_WINDOW(cThumbnailViewer::OnLeaveWindow)
    EVT_KEY_DOWN(cThumbnailViewer::OnKeyDown)
    EVT_SET_FOCUS(cThumbnailViewer::OnFocusChange)
    EVT_KILL_FOCUS(cThumbnailViewer::OnFocusChange)
    EVT_SIZE(cThumbnailViewer::OnSize)
wxEND_EVENT_TABLE()

cThumbnailViewer::cThumbnailViewer(wxWindow* parent, ShowRegisterViewerFn showViewer)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel"),
      showViewer(std::move(showViewer))
{
    SetScrollbars(0, 1, 0, 0, 0, 0, true);
    // Scrolling moves in 50-pixel steps; ScrollToThumbnail rounds its scroll positions to these.
    SetScrollRate(50, 50);
    SetBackgroundColour(wxColour(255, 255, 255, 255));
}

void cThumbnailViewer::SetShowRegisterViewer(ShowRegisterViewerFn callback)
{
    showViewer = std::move(callback);
}

void cThumbnailViewer::AddThumbnail(wxImage* image, wxString caption, int index)
{
    auto thumbnail = std::make_unique<cThumbnail>(image, caption, index);
    // The picture plus kButtonPadding on every side: a 150x75 picture gives a 160x85 button.
    thumbnail->buttonSize = thumbnail->pBitmap->GetSize() + wxSize(2 * kButtonPadding, 2 * kButtonPadding);
    thumbnail->captionSize = GetTextExtent(caption);
    thumbnail->nTop = nContentHeight;
    // Top border, button, double gap, caption, border, line, border. A 160x85 button with a
    // 15-pixel caption gives 3 + 85 + 6 + 15 + 3 + 1 + 3 = 116 pixels.
    thumbnail->nHeight = kBorder + thumbnail->buttonSize.y + 2 * kBorder + thumbnail->captionSize.y + kBorder
        + kLineHeight + kBorder;
    nContentHeight += thumbnail->nHeight;
    // Captions take no part: one that does not fit is cut, and never
    // widens the column past its window.
    nContentWidth = std::max(nContentWidth, thumbnail->buttonSize.x + 2 * kBorder);
    thumbnails.push_back(std::move(thumbnail));
    // Inside a batch the virtual size and the redraw wait for the last cBatch to end.
    if (nOpenBatches == 0) {
        FitToThumbnails();
    }
}

void cThumbnailViewer::FitToThumbnails()
{
    // The frame places the column; only the scrolled area follows the
    // contents, so a long column scrolls instead of covering the splash.
    SetVirtualSize(nContentWidth, nContentHeight);
    Refresh();
}

cThumbnailViewer::cBatch::cBatch(cThumbnailViewer& thumbnailColumn) : column(thumbnailColumn)
{
    // Batches may nest: only the outermost one's end fits the column. Each Freeze is paired with
    // the Thaw in the destructor.
    ++column.nOpenBatches;
    column.Freeze();
}

cThumbnailViewer::cBatch::~cBatch()
{
    // The column is fitted before Thaw, so the single repaint after a batch already has the final
    // size.
    if (--column.nOpenBatches == 0) {
        column.FitToThumbnails();
    }
    column.Thaw();
}

void cThumbnailViewer::ClearThumbnails()
{
    // Marks are reset along with the entries, so that no mark is left pointing at a removed entry.
    // The image pointers are dropped without being deleted.
    thumbnails.clear();
    nContentWidth = 0;
    nContentHeight = 0;
    nHot = -1;
    nPressed = -1;
    nCurrent = 0;
    FitToThumbnails();
}

void cThumbnailViewer::Update()
{
    for (const auto& thumbnail : thumbnails)
        thumbnail->Update();
    Refresh();
}

int cThumbnailViewer::LayoutWidth() const
{
    // When the window is narrower than the widest button, the entries are laid out in the content
    // width and the rest is scrolled.
    return std::max(nContentWidth, GetClientSize().x);
}

wxRect cThumbnailViewer::ButtonRect(size_t position) const
{
    const cThumbnail& thumbnail = *thumbnails.at(position);
    // Centred horizontally: a 160-pixel button in a 200-pixel layout starts at x = 20, kBorder
    // below its band's top. at() throws for a position that does not exist.
    return wxRect(wxPoint((LayoutWidth() - thumbnail.buttonSize.x) / 2, thumbnail.nTop + kBorder),
                  thumbnail.buttonSize);
}

wxRect cThumbnailViewer::CaptionRect(size_t position) const
{
    const cThumbnail& thumbnail = *thumbnails.at(position);
    const int top = thumbnail.nTop + kBorder + thumbnail.buttonSize.y + 2 * kBorder;
    // Cut to the layout width less the borders: a 250-pixel caption in a 200-pixel layout gets 194
    // pixels at x = 3; a negative room counts as 0.
    const int width = std::min(thumbnail.captionSize.x, std::max(0, LayoutWidth() - 2 * kBorder));
    return wxRect(wxPoint((LayoutWidth() - width) / 2, top), wxSize(width, thumbnail.captionSize.y));
}

int cThumbnailViewer::ThumbnailAt(wxPoint point) const
{
    // Mouse positions are in window coordinates; the bands are in content coordinates.
    const wxPoint at = CalcUnscrolledPosition(point);
    // The entries lie top to bottom without gaps: the first whose band ends
    // below the point is the only one that can hold it.
    auto found = std::partition_point(thumbnails.begin(), thumbnails.end(), [&at](const auto& thumbnail) {
        return thumbnail->nTop + thumbnail->nHeight <= at.y;
    });
    if (found == thumbnails.end()) {
        return -1;
    }
    const int position = static_cast<int>(found - thumbnails.begin());
    // A point on the caption, the line or the margins of a band is not on the button, so it
    // matches no thumbnail.
    return ButtonRect(static_cast<size_t>(position)).Contains(at) ? position : -1;
}

void cThumbnailViewer::OnDraw(wxDC& dc)
{
    // Only the entries that cross the visible part of the column are drawn.
    const wxRect visible(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize());
    auto first = std::partition_point(thumbnails.begin(), thumbnails.end(), [&visible](const auto& thumbnail) {
        return thumbnail->nTop + thumbnail->nHeight <= visible.GetTop();
    });
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW), kLineHeight));
    wxRendererNative& renderer = wxRendererNative::Get();
    // Stops at the first entry that starts below the visible area; the earlier binary search
    // skipped the entries above it.
    for (auto it = first; it != thumbnails.end() && (*it)->nTop <= visible.GetBottom(); ++it) {
        const cThumbnail& thumbnail = **it;
        const int position = static_cast<int>(it - thumbnails.begin());
        const wxRect button = ButtonRect(static_cast<size_t>(position));
        int flags = 0;
        if (position == nHot) {
            // The pressed look needs the mouse still over the pressed button: after the mouse
            // leaves the button, the button is drawn plain; when it comes back, the button is
            // drawn pressed again.
            flags |= position == nPressed ? wxCONTROL_PRESSED : wxCONTROL_CURRENT;
        }
        const bool focusMark = bFocused && position == nCurrent;
        if (focusMark) {
            flags |= wxCONTROL_FOCUSED;
        }
        renderer.DrawPushButton(this, dc, button, flags);
        if (focusMark) {
            // Inside the button's edge, in the padding around the picture.
            renderer.DrawFocusRect(this, dc, wxRect(button).Deflate(kButtonPadding / 2));
        }
        const wxSize picture = thumbnail.pBitmap->GetSize();
        // The picture is centred in the button, which puts it kButtonPadding in from each edge.
        dc.DrawBitmap(*thumbnail.pBitmap, button.x + (button.width - picture.x) / 2,
                      button.y + (button.height - picture.y) / 2, false);
        const wxRect caption = CaptionRect(static_cast<size_t>(position));
        // Ellipsized only when CaptionRect cut the width; otherwise the full caption is drawn as
        // it is.
        const wxString shown = caption.width < thumbnail.captionSize.x
            ? wxControl::Ellipsize(thumbnail.sCaption, dc, wxELLIPSIZE_END, caption.width)
            : thumbnail.sCaption;
        dc.DrawText(shown, caption.GetPosition());
        // The line sits kBorder above the band's bottom and runs across the whole layout width.
        const int line = thumbnail.nTop + thumbnail.nHeight - kBorder - kLineHeight;
        dc.DrawLine(0, line, LayoutWidth(), line);
    }
}

void cThumbnailViewer::RefreshThumbnail(int position)
{
    // -1 and positions out of range are ignored, so MoveMark may pass the "none" mark.
    if (position >= 0 && position < static_cast<int>(thumbnails.size())) {
        wxRect button = ButtonRect(static_cast<size_t>(position));
        // ButtonRect is in content coordinates; RefreshRect wants window coordinates.
        button.SetPosition(CalcScrolledPosition(button.GetPosition()));
        // An entry far out of view would lie beyond the coordinates the
        // display can take.
        button.Intersect(wxRect(GetClientSize()));
        if (!button.IsEmpty()) {
            RefreshRect(button);
        }
    }
}

void cThumbnailViewer::MoveMark(int& mark, int position)
{
    // The old entry is refreshed before the mark moves, and the new one after, so both buttons are
    // redrawn with their new state.
    if (position != mark) {
        RefreshThumbnail(mark);
        mark = position;
        RefreshThumbnail(mark);
    }
}

void cThumbnailViewer::MoveCurrent(int position)
{
    // Scrolls before moving the mark, so the refresh rectangles are computed at the new scroll
    // position.
    ScrollToThumbnail(position);
    MoveMark(nCurrent, position);
}

void cThumbnailViewer::ScrollToThumbnail(int position)
{
    const cThumbnail& thumbnail = *thumbnails.at(static_cast<size_t>(position));
    int stepY = 0;
    GetScrollPixelsPerUnit(nullptr, &stepY);
    // A step of 0 means no vertical scrolling is set up, and the division below needs a positive
    // step.
    if (stepY <= 0) {
        return;
    }
    const int viewTop = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    const int viewHeight = GetClientSize().y;
    const int bottom = thumbnail.nTop + thumbnail.nHeight;
    // The view moves by whole steps. Where the entry cannot be shown whole
    // (taller than the view, or cut by the rounding), its top stays in view.
    const int stepWithTopInView = thumbnail.nTop / stepY;
    if (thumbnail.nTop < viewTop) {
        Scroll(-1, stepWithTopInView);
    } else if (bottom > viewTop + viewHeight) {
        // Rounds up to a whole step. With a 50-pixel step, an entry at 120 with height 116 (bottom
        // 236) and a 200-pixel view at 0: (236 - 200 + 49) / 50 = 1, while the top's step is 120 /
        // 50 = 2. So min gives 1, and the view shows 50 to 250.
        const int stepWithBottomInView = (bottom - viewHeight + stepY - 1) / stepY;
        Scroll(-1, std::min(stepWithBottomInView, stepWithTopInView));
    }
}

void cThumbnailViewer::OpenViewer(int position)
{
    if (showViewer) {
        // Hands over the register index stored with the entry, not its place in the column; with
        // no callback set, nothing happens.
        showViewer(thumbnails[static_cast<size_t>(position)]->nIndex);
    }
}

void cThumbnailViewer::OnKeyDown(wxKeyEvent& event)
{
    const int count = static_cast<int>(thumbnails.size());
    // Keys with Ctrl or Alt are the frame's shortcuts, not the column's.
    if (count == 0 || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        // Up and Down stop at the first and last entry; they do not wrap around.
        MoveCurrent(std::max(0, nCurrent - 1));
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        MoveCurrent(std::min(count - 1, nCurrent + 1));
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        MoveCurrent(0);
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        MoveCurrent(count - 1);
        break;
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Opens the current entry even when no mouse click has chosen it, so it is the first entry
        // until another one is chosen.
        OpenViewer(nCurrent);
        break;
    default:
        event.Skip();
        break;
    }
}

void cThumbnailViewer::OnFocusChange(wxFocusEvent& event)
{
    bFocused = event.GetEventType() == wxEVT_SET_FOCUS;
    // Only the current entry carries the focus mark, so only its button is redrawn.
    RefreshThumbnail(nCurrent);
    event.Skip();
}

void cThumbnailViewer::OnSize(wxSizeEvent& event)
{
    // The entries are centred in the window's width.
    Refresh();
    event.Skip();
}

void cThumbnailViewer::OnLeftDown(wxMouseEvent& event)
{
    const int position = ThumbnailAt(event.GetPosition());
    // Hot is set too, because the pressed look is drawn only where hot and pressed match.
    MoveMark(nHot, position);
    MoveMark(nPressed, position);
    if (position >= 0) {
        // As a pressed button does, the column takes the keyboard.
        SetFocus();
    }
    event.Skip();
}

void cThumbnailViewer::OnLeftUp(wxMouseEvent& event)
{
    const int position = ThumbnailAt(event.GetPosition());
    // A release off any button, or on a different button from the one pressed, is not a click.
    const bool clicked = position >= 0 && position == nPressed;
    // The press ends before the viewer opens, so the button is drawn released.
    MoveMark(nPressed, -1);
    if (clicked) {
        MoveMark(nCurrent, position);
        OpenViewer(position);
    }
    event.Skip();
}

void cThumbnailViewer::OnMotion(wxMouseEvent& event)
{
    MoveMark(nHot, ThumbnailAt(event.GetPosition()));
    event.Skip();
}

void cThumbnailViewer::OnLeaveWindow(wxMouseEvent& event)
{
    // Leaving the window also ends the press, so coming back and releasing over the same button
    // does not count as a click.
    MoveMark(nHot, -1);
    MoveMark(nPressed, -1);
    event.Skip();
}
