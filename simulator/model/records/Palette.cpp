#include "Palette.h"

void cPalette::SetRamp(double rampLow, double rampHigh, double rampOffset, double rampScale)
{
    low = rampLow;
    high = rampHigh;
    offset = rampOffset;
    scale = rampScale;
}

void cPalette::SetGreyTables()
{
    for (int i = 0; i < 256; ++i) {
        red[i] = green[i] = blue[i] = static_cast<uint8_t>(i);
    }
}

void cPalette::Set(int n)
{
    if (n == applied) {
        return;
    }
    number = n;
    switch (n) {
    case 0:
        // Diverging ramp: negative values red fading to black, positive green.
        SetRamp(-100.0, 100.0, 100.0, 1.275);
        for (int i = 0; i < 256; ++i) {
            red[i] = static_cast<uint8_t>(i < 128 ? 255 - 2 * i : 0);
            green[i] = static_cast<uint8_t>(i < 128 ? 0 : 2 * (i - 128));
            blue[i] = 0;
        }
        nanColour = {255, 255, 0};
        overColour = {0, 255, 0};
        underColour = {255, 0, 0};
        break;
    case 1:
    case 2:
        SetRamp(-128.0, 127.0, 128.0, 1.0);
        SetGreyTables();
        nanColour = {255, 0, 0};
        // Palette 2 extends the grey ramp like palette 1: white above the
        // range, black below it, whatever palette was in force before.
        overColour = {255, 255, 255};
        underColour = {0, 0, 0};
        if (n == 2) {
            // Marks the values from 1.0 up to 2.0.
            red[129] = 255;
            green[129] = 0;
            blue[129] = 255;
        }
        break;
    case 3:
        SetRamp(0.0, 255.0, 0.0, 1.0);
        SetGreyTables();
        nanColour = {0, 0, 255};
        overColour = {255, 255, 0};
        underColour = {255, 0, 0};
        break;
    default:
        break;
    }
    applied = n;
}

cPalette& ThePalette()
{
    static cPalette palette;
    return palette;
}

void SetPalette(int n)
{
    ThePalette().Set(n);
}
