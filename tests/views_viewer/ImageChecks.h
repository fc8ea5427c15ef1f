// Reading pictures back in tests: single pixels, or all of them row by row so
// that a whole small picture compares in one expectation.
#ifndef OLVEN_TESTS_VIEWS_VIEWER_IMAGECHECKS_H
#define OLVEN_TESTS_VIEWS_VIEWER_IMAGECHECKS_H

#include <wx/colour.h>
#include <wx/image.h>

#include <ostream>
#include <vector>

inline wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

inline std::vector<wxColour> RowMajorPixels(const wxImage& image)
{
    std::vector<wxColour> pixels;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            pixels.push_back(PixelAt(image, x, y));
        }
    }
    return pixels;
}

// Lets GoogleTest print colours as (r, g, b).
inline void PrintTo(const wxColour& colour, std::ostream* os)
{
    *os << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
        << ")";
}

#endif
