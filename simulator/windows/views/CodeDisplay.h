// cCodeDisplay - the simulator's listing: one row per user-script line of
// the loaded simulation, code rows numbered with their instruction address,
// macro calls that open and close on activation (double click, Enter or
// Space), and the row of the next instruction highlighted in yellow.
//
// The list is virtual: rows are formatted when they come into view, so a
// listing of any length loads in one pass over its text.
//
// Run To reads `pListCtrl`: its selected item and that item's text, whose
// part before the first ':' or '[' is the displayed address (blank for rows
// that show none). GetSelectedRow and GetRowText read the same safely.
#ifndef OLVEN_SIMULATOR_VIEWS_CODEDISPLAY_H
#define OLVEN_SIMULATOR_VIEWS_CODEDISPLAY_H

#include "CodeRows.h"

#include <wx/listctrl.h>
#include <wx/panel.h>

#include <cstdint>

class cCodeDisplay : public wxPanel {
public:
    explicit cCodeDisplay(wxWindow* parent);
    ~cCodeDisplay() override;

    // Replaces every row with the USER-SCRIPT lines of `text` (each ended by
    // a line feed), all macro calls closed, and highlights address 0.
    void LoadCode(wxString text);

    // Highlights the first shown row that displays `address`; when none
    // does (inside a closed macro, or no such address) the old highlight
    // stays.
    void ShowLine(int32_t address);

    // Shows the rows as they now stand and highlights the current address.
    void FillList();

    // The first selected row, or -1.
    long GetSelectedRow() const;
    // The text shown in `row`; empty beyond the listing.
    wxString GetRowText(long row) const;

    // The row painted yellow, or -1 when none is.
    long GetHighlightRow() const { return nHighlightRow; }
    int32_t GetCurrentPC() const { return nCurrentPC; }

    wxListCtrl* pListCtrl = nullptr;

    void OnItemActivated(wxListEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    cCodeRows rows;
    long nHighlightRow = -1;
    int32_t nCurrentPC = 0;

    wxDECLARE_EVENT_TABLE();
};

#endif
