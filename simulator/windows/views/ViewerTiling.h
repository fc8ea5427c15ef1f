// Tiling the register viewers: every page of the client notebook in a pane
// of its own, the panes stacked one above the other in page order, each with
// an equal share of the height.
#ifndef OLVEN_SIMULATOR_VIEWS_VIEWERTILING_H
#define OLVEN_SIMULATOR_VIEWS_VIEWERTILING_H

class wxAuiNotebook;

// Pressing it again gives the same layout.
void TileVertically(wxAuiNotebook& notebook);

#endif
