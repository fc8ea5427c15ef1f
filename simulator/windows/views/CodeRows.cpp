/*
 * Parses a flagged listing text into cCodeLine records once, then works out on each Fill which
 * records are shown and which item shows each address. Load gives consecutive addresses to
 * executable lines, sizes addressItems and calls Fill. ToggleMacro flips one macro call's expanded
 * flag and calls Fill again. ItemText and ItemStyle go through LineAt, which maps an item to its
 * record through shownRows and gives null outside the list.
 */
#include "CodeRows.h"

#include <algorithm>
#include <cstdio>

namespace {

cCodeLine ParseLine(const std::string& piece)
{
    cCodeLine line;
    const std::string::size_type bar = piece.find('|');
    // Without a '|', substr takes the whole piece as flags and the text stays empty.
    const std::string flags = piece.substr(0, bar);
    if (bar != std::string::npos)
        line.text = piece.substr(bar + 1);
    for (char letter : flags) {
        switch (letter) {
        case 'C': line.comment = true; break;
        case 'M': line.macroCall = true; break;
        case 'P': line.directive = true; break;
        case 'B': line.blank = true; break;
        case 'L': line.label = true; break;
        // Every '>' among the flags adds one level, wherever it stands.
        case '>': ++line.depth; break;
        default: break; // "x" is implied by the other letters
        }
    }
    // A macro call is executable unless it also carries C, P, B or L.
    line.executable = !(line.comment || line.directive || line.blank || line.label);
    return line;
}

bool DisplaysAddress(const cCodeLine& line)
{
    // A closed call shows the address of its expansion's first code row. An open call shows none,
    // because that row is shown itself.
    return line.macroCall ? !line.expanded : line.executable;
}

std::string DepthPrefix(int32_t depth)
{
    std::string prefix;
    // Depth 0 or 1 gives no prefix; depth 3 gives two "    :" groups.
    for (int32_t level = 1; level < depth; ++level)
        prefix += "    :";
    return prefix;
}

} // namespace

void cCodeRows::Load(const std::string& text)
{
    rows.clear();
    int32_t counter = 0;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        // A last line without a line feed is still read.
        if (end == std::string::npos)
            end = text.size();
        // Consecutive line feeds give empty pieces, which are skipped.
        if (end > start) {
            cCodeLine line = ParseLine(text.substr(start, end - start));
            if (line.executable) {
                // A macro call shows the address of the first code row of its
                // expansion, so it does not take one of its own.
                line.address = counter;
                if (!line.macroCall)
                    ++counter;
            }
            rows.push_back(std::move(line));
        }
        start = end + 1;
    }
    // A macro call after the last code line takes the address `counter` itself, so one slot more
    // than the numbered code lines is needed.
    addressItems.assign(static_cast<size_t>(counter) + 1, -1);
    Fill();
}

void cCodeRows::Fill()
{
    shownRows.clear();
    std::fill(addressItems.begin(), addressItems.end(), -1);
    int32_t visibleDepth = 0;
    for (size_t index = 0; index < rows.size(); ++index) {
        cCodeLine& line = rows[index];
        // A line deeper than the visible depth is hidden. For example, a closed call at depth 0
        // keeps the depth at 0, so its depth-1 lines are hidden; opening it raises the depth to 1.
        // The next depth-0 line lowers it again.
        if (line.depth > visibleDepth) {
            line.row = -1;
            continue;
        }
        visibleDepth = line.depth;
        line.row = static_cast<int32_t>(shownRows.size());
        shownRows.push_back(static_cast<int32_t>(index));
        // The first shown row for an address wins, so later rows with the same address keep the
        // earlier item.
        if (DisplaysAddress(line) && addressItems[line.address] < 0)
            addressItems[line.address] = line.row;
        if (line.macroCall && line.expanded)
            visibleDepth = line.depth + 1;
    }
}

bool cCodeRows::ToggleMacro(long item)
{
    if (item < 0 || item >= ItemCount())
        return false;
    cCodeLine& line = rows[shownRows[item]];
    if (!line.macroCall)
        return false;
    line.expanded = !line.expanded;
    Fill();
    return true;
}

const cCodeLine* cCodeRows::LineAt(long item) const
{
    if (item < 0 || item >= ItemCount())
        return nullptr;
    return &rows[shownRows[item]];
}

std::string cCodeRows::ItemText(long item) const
{
    const cCodeLine* line = LineAt(item);
    if (line == nullptr)
        return std::string();

    char number[16];
    // The address column is padded to five characters. Every prefix below is ten characters long,
    // so the ':' lines up in every row.
    std::snprintf(number, sizeof number, "%5d", line->address);
    std::string shown;
    if (line->macroCall && !line->expanded)
        shown = std::string(number) + " [+]:";
    else if (line->macroCall)
        shown = "      [-]:";
    else if (line->executable)
        shown = std::string(number) + "    :";
    else
        shown = "         :";
    shown += DepthPrefix(line->depth);
    shown += ' ';
    shown += line->text;

    // A script saved with CR LF line ends keeps its CR in the line's text;
    // drawn, it would push the row's text out of its line.
    std::string expanded;
    expanded.reserve(shown.size());
    for (char c : shown) {
        if (c == '\t')
            expanded += "    ";
        else if (c != '\r')
            expanded += c;
    }
    return expanded;
}

eCodeRowStyle cCodeRows::ItemStyle(long item) const
{
    const cCodeLine* line = LineAt(item);
    if (line == nullptr)
        return eCodeRowStyle::Blank;
    // A macro call is also executable, so it is tested before Code.
    if (line->macroCall)
        return eCodeRowStyle::MacroCall;
    if (line->executable)
        return eCodeRowStyle::Code;
    if (line->label)
        return eCodeRowStyle::Label;
    if (line->directive)
        return eCodeRowStyle::Directive;
    if (line->comment)
        return eCodeRowStyle::Comment;
    return eCodeRowStyle::Blank;
}

long cCodeRows::ItemOfAddress(int32_t address) const
{
    // Negative addresses and addresses past the table give -1 rather than indexing out of range.
    if (address < 0 || static_cast<size_t>(address) >= addressItems.size())
        return -1;
    return addressItems[address];
}
