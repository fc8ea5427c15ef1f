/*
 * Puts cCodeRows behind a virtual list control. The panel owns the rows and the highlighted item,
 * and the list holds references to both, so each repaint asks the rows for a row's text and style
 * and compares the row against the current highlight. LoadCode rebuilds the rows and calls
 * FillList, which resets the item count and highlights the current address again through ShowLine.
 * Activating a macro row toggles it in the rows and refills. Resizing stretches the list over the
 * whole panel.
 */
#include "CodeDisplay.h"

#include <wx/font.h>

#include <array>

namespace {

const int kListId = 0;
const int kColumnWidth = 800;
constexpr size_t kStyleCount = 6;

wxFont ListingFont(wxFontWeight weight)
{
    return wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, weight);
}

// The list control asks for each row's text and look as the row comes into
// view; both come from the display's rows.
class cCodeListCtrl : public wxListCtrl {
public:
    cCodeListCtrl(wxWindow* parent, const cCodeRows& rows, const long& highlightRow)
        : wxListCtrl(parent, kListId, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_NO_HEADER | wxLC_VIRTUAL,
                     wxDefaultValidator, "listCtrl"),
          rows(rows), highlightRow(highlightRow)
    {
        SetFont(ListingFont(wxFONTWEIGHT_NORMAL));
        InsertColumn(0, "code", wxLIST_FORMAT_LEFT, kColumnWidth);
        BuildLooks();
    }

    wxString OnGetItemText(long item, long) const override
    {
        const std::string text = rows.ItemText(item);
        return wxString::From8BitData(text.data(), text.size());
    }

    wxItemAttr* OnGetItemAttr(long item) const override
    {
        // eCodeRowStyle has six values, matching kStyleCount, so the cast indexes both arrays
        // directly.
        const size_t style = static_cast<size_t>(rows.ItemStyle(item));
        // The override is const, but wxListCtrl's signature returns a non-const pointer.
        if (item == highlightRow)
            return const_cast<wxItemAttr*>(&highlighted[style]);
        // BuildLooks never sets Blank, so its plain entry has no text colour; its highlighted
        // entry has only the yellow background.
        const wxItemAttr& look = plain[style];
        // A blank line keeps the list's own colour and font.
        return look.HasTextColour() ? const_cast<wxItemAttr*>(&look) : nullptr;
    }

private:
    void BuildLooks()
    {
        const wxFont normal = ListingFont(wxFONTWEIGHT_NORMAL);
        const wxFont bold = ListingFont(wxFONTWEIGHT_BOLD);
        // Each highlighted look starts as a copy of the plain one; the loop below then adds the
        // yellow background to all six.
        const auto set = [&](eCodeRowStyle style, const wxColour& colour, const wxFont& font) {
            const size_t i = static_cast<size_t>(style);
            plain[i].SetTextColour(colour);
            plain[i].SetFont(font);
            highlighted[i] = plain[i];
        };
        set(eCodeRowStyle::MacroCall, wxColour(128, 0, 0), bold);
        set(eCodeRowStyle::Code, wxColour(0, 0, 0), normal);
        set(eCodeRowStyle::Label, wxColour(0, 0, 128), normal);
        set(eCodeRowStyle::Directive, wxColour(128, 128, 0), normal);
        set(eCodeRowStyle::Comment, wxColour(0, 128, 0), normal);
        for (wxItemAttr& look : highlighted)
            look.SetBackgroundColour(wxColour(255, 255, 0));
    }

    const cCodeRows& rows;
    const long& highlightRow;
    std::array<wxItemAttr, kStyleCount> plain;
    std::array<wxItemAttr, kStyleCount> highlighted;
};

} // namespace

wxBEGIN_EVENT_TABLE(cCodeDisplay, wxPanel)
    EVT_SIZE(cCodeDisplay::OnSize)
    EVT_LIST_ITEM_ACTIVATED(kListId, cCodeDisplay::OnItemActivated)
wxEND_EVENT_TABLE()

cCodeDisplay::cCodeDisplay(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel")
{
    // rows and nHighlightRow are already constructed here. The list keeps references to them, so
    // later changes reach it on its next repaint without being passed in.
    pListCtrl = new cCodeListCtrl(this, rows, nHighlightRow);
}

cCodeDisplay::~cCodeDisplay()
{
    // The list reads the rows, which go before the window base class would
    // destroy its children.
    delete pListCtrl;
}

void cCodeDisplay::LoadCode(wxString text)
{
    // The rows work on bytes; ItemText's result is turned back with From8BitData, so the
    // characters come back unchanged.
    const wxScopedCharBuffer bytes = text.To8BitData();
    rows.Load(std::string(bytes.data(), bytes.length()));
    // Resetting the address to 0 makes FillList highlight the first instruction.
    nCurrentPC = 0;
    FillList();
}

void cCodeDisplay::FillList()
{
    // Fresh items carry no highlight until ShowLine finds one.
    nHighlightRow = -1;
    // The new count must be in place before ShowLine, because RefreshItem and EnsureVisible
    // address items by their index in the new list.
    pListCtrl->SetItemCount(rows.ItemCount());
    pListCtrl->Refresh();
    ShowLine(nCurrentPC);
}

void cCodeDisplay::ShowLine(int32_t address)
{
    // The address is kept even when no row shows it. A later FillList, after its macro is opened,
    // can then find it.
    nCurrentPC = address;
    const long item = rows.ItemOfAddress(address);
    if (item < 0)
        return;
    const long previous = nHighlightRow;
    nHighlightRow = item;
    // The old row is repainted without yellow. The check skips -1, which FillList leaves after a
    // refill.
    if (previous >= 0 && previous < pListCtrl->GetItemCount())
        pListCtrl->RefreshItem(previous);
    pListCtrl->RefreshItem(item);
    pListCtrl->EnsureVisible(item);
}

long cCodeDisplay::GetSelectedRow() const
{
    // Searching from -1 returns the first selected item, or -1 when none is.
    return pListCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

wxString cCodeDisplay::GetRowText(long row) const
{
    const std::string text = rows.ItemText(row);
    return wxString::From8BitData(text.data(), text.size());
}

void cCodeDisplay::OnItemActivated(wxListEvent& event)
{
    const long item = event.GetIndex();
    // Only a macro row changes the shown rows; any other item needs no refill.
    if (!rows.ToggleMacro(item))
        return;
    // FillList may scroll to the highlight first; the next call then brings the activated row back
    // into view.
    FillList();
    pListCtrl->EnsureVisible(item);
}

void cCodeDisplay::OnSize(wxSizeEvent&)
{
    const wxSize size = GetClientSize();
    // The list always fills the panel's whole client area.
    pListCtrl->SetSize(0, 0, size.GetWidth(), size.GetHeight());
}
