// The two columns of the variable grid, fitted to the grid's width: the
// Value column as wide as its widest value, so that every digit shows, and
// the Variable column the rest, its names cut with "..." where they do not
// fit. The grid keeps the size it was placed at and needs no sideways
// scrolling, unless a value alone is wider than the grid.
#ifndef OLVEN_SIMULATOR_VIEWS_VARIABLEGRIDCOLUMNS_H
#define OLVEN_SIMULATOR_VIEWS_VARIABLEGRIDCOLUMNS_H

#include <wx/string.h>

class wxGrid;

// Column 0 of `grid` shows names, elided at their end where too long, and
// the column labels are elided in the same way. Before any other attribute
// is set on the grid.
void ElideVariableNames(wxGrid& grid);

// Fits the columns, within the width the grid shows beside its row labels
// and scroll bar, for a Value column that must show `widestValue` whole.
// With `growOnly` the Value column never narrows (values that change length
// during a run do not make the columns jump); without it, it takes just the
// width needed.
void FitVariableColumns(wxGrid& grid, const wxString& widestValue, bool growOnly);

#endif
