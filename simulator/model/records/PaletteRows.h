// Drawing a whole row of values through the palette at once.
//
// cPalette::Colour decides each value on its own, with three branches and
// three table reads. A row is drawn in two steps instead: the first turns
// every value into an entry of one table that holds the 256 ramp colours and
// the three special colours, four values at a time without branches where
// the processor allows it; the second writes the four entries' colours as
// three whole words. The colours are exactly those of cPalette::Colour.
#ifndef OLVEN_SIMULATOR_ARRAY_PALETTEROWS_H
#define OLVEN_SIMULATOR_ARRAY_PALETTEROWS_H

#include "Palette.h"

#include <cstddef>
#include <cstdint>

class cPaletteRowPainter {
public:
    // Takes the palette's colours as they are now.
    explicit cPaletteRowPainter(const cPalette& palette);

    // Writes count pixels (R, G, B) for count values.
    void Paint(const float* values, size_t count, uint8_t* rgb) const;

private:
    enum : int32_t { kNanEntry = 256, kOverEntry = 257, kUnderEntry = 258, kEntries = 259 };

    int32_t Entry(float value) const;
    // Paints a leading part of the row; returns its length.
    size_t FourAtATime(const float* values, size_t count, uint8_t* rgb) const;

    double low;
    double high;
    double offset;
    double scale;
    // R | G << 8 | B << 16 for each entry.
    uint32_t packed[kEntries];
};

#endif
