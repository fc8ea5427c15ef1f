// cThumbnailViewer - the left column of the simulator's frame: one small
// picture of every register, drawn as a button with its caption under it and
// a separating line, in register order; a click on a picture opens the
// register's viewer. cThumbnail is one such entry.
//
// The column draws its entries itself rather than holding a button, a caption
// and a line window for each register: GTK's cost of adding and removing the
// children of one container grows with the square of their number, which made
// a file of a thousand registers take seconds to load and to unload. Only the
// entries in view are painted, and a click is matched to its entry by
// position.
//
// A click is handed to the frame through the ShowRegisterViewer callback,
// given the register's index (the frame's ShowRegisterViewer).
//
// The keyboard reaches the entries as it reached real buttons: Tab brings
// the focus to the column, which keeps a current entry (the first, or the
// last clicked) drawn with a focus mark while the column has the focus;
// Up/Down/Home/End move it, scrolling it into view, and Space or Enter
// opens its register's viewer as a click would.
#ifndef OLVEN_SIMULATOR_VIEWS_THUMBNAILVIEWER_H
#define OLVEN_SIMULATOR_VIEWS_THUMBNAILVIEWER_H

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <functional>
#include <memory>
#include <vector>

class wxImage;

using ShowRegisterViewerFn = std::function<void(int index)>;

// The picture of a register's image as a thumbnail shows it: full size up
// to 150 pixels wide, wider images scaled down to about 150 pixels wide.
wxBitmap ThumbnailPicture(const wxImage& image);

// One register's entry of the column. Positions are in the column's own
// (unscrolled) coordinates; the column sets them when it adds the entry.
class cThumbnail {
public:
    // `image` is the register's display image; it must stay valid until the
    // thumbnail is removed.
    cThumbnail(wxImage* image, const wxString& caption, int index);

    // Takes the picture again from the register's image.
    void Update();

    wxString sCaption;
    std::unique_ptr<wxBitmap> pBitmap;
    wxImage* pImage = nullptr;
    int nIndex = 0;

    // The entry's band of the column: button, caption and line, top to
    // bottom, and the sizes of the button and of the whole caption.
    int nTop = 0;
    int nHeight = 0;
    wxSize buttonSize;
    wxSize captionSize;
};

class cThumbnailViewer : public wxScrolledWindow {
public:
    explicit cThumbnailViewer(wxWindow* parent, ShowRegisterViewerFn showViewer = {});

    // The frame's handler for a click on any thumbnail.
    void SetShowRegisterViewer(ShowRegisterViewerFn showViewer);

    // Appends the picture of register `index` with its caption ("[%d] %s"),
    // followed by a separating line.
    void AddThumbnail(wxImage* image, wxString caption, int index);

    // While one lives, the column is neither sized nor drawn for each
    // thumbnail added; that happens once, when the batch ends.
    class cBatch {
    public:
        explicit cBatch(cThumbnailViewer& column);
        ~cBatch();
        cBatch(const cBatch&) = delete;
        cBatch& operator=(const cBatch&) = delete;

    private:
        cThumbnailViewer& column;
    };

    // Removes every thumbnail.
    void ClearThumbnails();

    // Takes every thumbnail's picture again from its register's image and
    // redraws the column.
    void Update() override;

    const std::vector<std::unique_ptr<cThumbnail>>& GetThumbnails() const { return thumbnails; }

    // Where thumbnail `position` (its place in the column) draws its button
    // and its caption, in the column's unscrolled coordinates. Both are
    // centred in the window's width; a caption wider than that is cut to
    // it, ending in "...".
    wxRect ButtonRect(size_t position) const;
    wxRect CaptionRect(size_t position) const;

    // The place in the column of the thumbnail whose button lies under
    // `point` (window coordinates, as mouse events give them), or -1.
    int ThumbnailAt(wxPoint point) const;

    void OnDraw(wxDC& dc) override;

private:
    // The scrolled area follows the contents: as wide as the widest button,
    // as high as all of them.
    void FitToThumbnails();
    // The width the entries are centred in: the window's, or the widest
    // button's where that is wider.
    int LayoutWidth() const;
    void OnSize(wxSizeEvent& event);

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocusChange(wxFocusEvent& event);
    // Moves one of the marks below (nHot, nPressed, nCurrent) to another
    // entry, redrawing only the entry it leaves and the one it reaches.
    void MoveMark(int& mark, int position);
    // Makes `position` the current entry, scrolled into view.
    void MoveCurrent(int position);
    // Scrolls as little as makes the whole entry visible.
    void ScrollToThumbnail(int position);
    void OpenViewer(int position);
    void RefreshThumbnail(int position);

    std::vector<std::unique_ptr<cThumbnail>> thumbnails;
    int nContentWidth = 0;
    int nContentHeight = 0;
    int nOpenBatches = 0;
    // The button under the mouse, and the one the left button went down on
    // (-1: none); a click is a press and a release on the same button.
    int nHot = -1;
    int nPressed = -1;
    // The entry the keyboard works on; 0 also while the column is empty,
    // so that the first entry added is the current one.
    int nCurrent = 0;
    // Set and cleared by the column's own focus events, which are what
    // the focus mark follows.
    bool bFocused = false;
    ShowRegisterViewerFn showViewer;

    wxDECLARE_EVENT_TABLE();
};

#endif
