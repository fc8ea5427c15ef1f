// The listing's rows without a window: the user-script lines of a loaded
// simulation, which of them are shown while macro calls are open or closed,
// the text of each shown row and the row that shows an instruction address.
//
// A shown row is an "item": items are numbered from 0 in the order they are
// shown, exactly as the list control numbers them.
#ifndef OLVEN_SIMULATOR_VIEWS_CODEROWS_H
#define OLVEN_SIMULATOR_VIEWS_CODEROWS_H

#include <cstdint>
#include <string>
#include <vector>

// One user-script line: "<flag letters and depth marks>|<text>".
struct cCodeLine {
    int32_t address = 0;    // meaningful only when executable
    int32_t row = -1;       // item index while shown, -1 while hidden
    bool comment = false;   // "C"
    bool macroCall = false; // "M"
    bool directive = false; // "P"
    bool blank = false;     // "B"
    bool executable = false; // none of C, P, B, L (a macro call is executable)
    bool label = false;     // "L"
    int32_t depth = 0;      // number of ">": the macro-expansion depth
    bool expanded = false;  // a macro call whose expansion is shown
    std::string text;       // everything after the first "|", untrimmed
};

// How a shown row is drawn; the window picks colour and font from it.
enum class eCodeRowStyle { MacroCall, Code, Label, Directive, Comment, Blank };

class cCodeRows {
public:
    // Replaces every row with the lines of `text` (each ended by a line
    // feed; empty lines are skipped), numbers the code rows from 0 and shows
    // the result with every macro call closed.
    void Load(const std::string& text);

    // Decides again which rows are shown, after a macro call was opened or
    // closed.
    void Fill();

    // Opens a closed macro call shown at `item`, or closes an open one, and
    // shows the result. False (and nothing changes) for any other item.
    bool ToggleMacro(long item);

    long ItemCount() const { return static_cast<long>(shownRows.size()); }

    // The text the list shows at `item`: address column, macro marker,
    // depth prefix and the line's text, with tabs as four blanks and carriage
    // returns left out. Empty for an item outside the list.
    std::string ItemText(long item) const;

    eCodeRowStyle ItemStyle(long item) const;

    // The first item that displays `address`, or -1 when no shown row does
    // (the address lies inside a closed macro, or belongs to no row).
    long ItemOfAddress(int32_t address) const;

    const std::vector<cCodeLine>& Rows() const { return rows; }

private:
    const cCodeLine* LineAt(long item) const;

    std::vector<cCodeLine> rows;
    std::vector<int32_t> shownRows;     // item -> index into rows
    std::vector<int32_t> addressItems;  // address -> first item, or -1
};

#endif
