// cSimBaseChildFrame - the common base of the viewers that the simulator's
// main frame shows in its MDI client area.
//
// A viewer knows its slot in the frame's list of viewers and tells the frame,
// through cViewerHost, when the user closes it, so that the slot is emptied
// and the next request makes a new viewer.
#ifndef OLVEN_SIMULATOR_VIEWS_SIMBASECHILDFRAME_H
#define OLVEN_SIMULATOR_VIEWS_SIMBASECHILDFRAME_H

#include <wx/defs.h>
#include <wx/aui/tabmdi.h>

// What a viewer asks of the main frame. The frame implements it (or hands an
// adapter) and outlives its viewers.
class cViewerHost {
public:
    // The user closed the viewer of `slot`: forget it, the window is being
    // destroyed.
    virtual void ViewerClosed(int slot) = 0;

    // Mark every register dirty, re-render it and update every open viewer.
    // During a run the host has this done between two instructions.
    virtual void RedrawAllRegisters() = 0;

    // Whether a viewer may read a register's picture fields (`colour`, the
    // planes, `dirty`) and draw its picture now: false while the core runs on
    // another thread, which may change them. Register contents may be read
    // at any time.
    virtual bool RegistersAtRest() const { return true; }

protected:
    ~cViewerHost() = default;
};

class cSimBaseChildFrame : public wxAuiMDIChildFrame {
public:
    cSimBaseChildFrame(wxAuiMDIParentFrame* parent, cViewerHost* frame, const wxString& title,
                       int slot);

    // Refreshes what the viewer shows from its data; nothing here.
    virtual void UpdateView();

    // A viewer starts hidden, outside the client notebook. It is shown by
    // adding it as a tab (not selected: Activate() selects it), and hidden
    // by taking it out again. The AUI child frame itself ignores Show().
    bool Show(bool show = true) override;

    // A hidden viewer is no notebook page, which the AUI child frame's own
    // Destroy() would refuse to destroy.
    bool Destroy() override;

    // Whether the viewer is open in the client notebook (shown by the frame
    // and not hidden), whichever tab happens to be selected.
    bool IsOpen() const;

    cViewerHost* pFrame = nullptr;
    int nSlot = 0;

protected:
#ifdef __WXGTK__
    void GTKHandleRealized() override;
#endif

private:
    void OnClose(wxCloseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

#endif
