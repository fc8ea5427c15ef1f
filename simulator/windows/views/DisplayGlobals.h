// The display state shared by the frame's toggles, the register viewers and
// their array panels. All of it is read and written on the GUI thread only.
#ifndef OLVEN_SIMULATOR_ARRAY_DISPLAYGLOBALS_H
#define OLVEN_SIMULATOR_ARRAY_DISPLAYGLOBALS_H

// Point Analysis tool: viewers show the value under the last click in their
// titles.
extern bool bPointAnalysis;

// Numeric View tool: panels of ordinary registers show enlarged cells with
// their values instead of the whole picture.
extern bool bNumericView;

// Register column and row shown in the top-left cell of every numeric view.
// Painting lowers them so that the cells fit inside the register.
extern int nNumericOriginX;
extern int nNumericOriginY;

// Register column and row of the last left click in any viewer.
extern int nPointX;
extern int nPointY;

#endif
