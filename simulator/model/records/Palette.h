// cPalette - the one mapping from register values to display colours.
//
// Thumbnails, viewers and array panels all draw through the program-wide
// palette (ThePalette()); the loader installs each file's palette number with
// SetPalette. The tables are built once per palette change, so drawing is a
// range test and three table lookups per value.
#ifndef OLVEN_SIMULATOR_ARRAY_PALETTE_H
#define OLVEN_SIMULATOR_ARRAY_PALETTE_H

#include <cmath>
#include <cstdint>

struct cRGB {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

class cPalette {
public:
    // Installs palette n (0 to 3). The palette already in force is not
    // rebuilt; any other number changes nothing but `number` and `applied`.
    void Set(int n);

    // Writes the colour of v as three bytes (R, G, B) to rgb.
    void Colour(double v, uint8_t* rgb) const
    {
        const cRGB* special = nullptr;
        if (std::isnan(v)) {
            special = &nanColour;
        } else if (v > high) {
            special = &overColour;
        } else if (v < low) {
            special = &underColour;
        }
        if (special != nullptr) {
            rgb[0] = special->r;
            rgb[1] = special->g;
            rgb[2] = special->b;
            return;
        }
        int i = static_cast<int>((v + offset) * scale);
        rgb[0] = red[i];
        rgb[1] = green[i];
        rgb[2] = blue[i];
    }

    int number = 0;
    int applied = -1;
    double low = 0.0;
    double high = 0.0;
    double offset = 0.0;
    double scale = 0.0;
    uint8_t red[256] = {};
    uint8_t green[256] = {};
    uint8_t blue[256] = {};
    cRGB nanColour;
    cRGB overColour;
    cRGB underColour;

private:
    void SetRamp(double low, double high, double offset, double scale);
    void SetGreyTables();
};

// The program-wide palette.
cPalette& ThePalette();

// Installs palette n in the program-wide palette.
void SetPalette(int n);

#endif
