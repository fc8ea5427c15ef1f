// What the array panel draws, worked out without a window: the palette
// picture of a block of cells, the numeric view's cells and their texts, the
// clamping of the shared numeric origin, and the overview with its zoom
// window.
#include "ArrayPanel.h"

#include "Array.h"
#include "ImageChecks.h"
#include "Palette.h"
#include "SimRegisterViewer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <utility>

namespace {

// An array whose value at (x, y) is x + 100 y, so every cell tells where it
// came from.
struct cNumberedArray {
    // Fills the cells row by row, so data[y * width + x] holds the value; for a 3 by 2 array, row
    // 1 reads 100, 101, 102.
    cNumberedArray(uint32_t width, uint32_t height) : array(width, height)
    {
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                array.data[y * width + x] = static_cast<float>(x + 100 * y);
            }
        }
    }
    cArray array;
};

// Turns the palette's three bytes for value v into a wxColour, so expectations compare directly
// with image pixels.
wxColour PaletteColour(const cPalette& palette, double v)
{
    uint8_t rgb[3];
    palette.Colour(v, rgb);
    return wxColour(rgb[0], rgb[1], rgb[2]);
}

// Palette 1 draws values -128..127 as grey level v + 128.
cPalette GreyPalette()
{
    cPalette palette;
    palette.Set(1);
    return palette;
}

// With palette 0 the expected pixels show negatives in red that deepens with magnitude, positives
// in green, and NaN in yellow. Rectangle and output size both equal the array, so each cell maps
// to exactly one pixel.
TEST(ArrayPanelPaletteImage, ColoursEveryCellOfTheRectangleThroughThePalette)
{
    cPalette palette;
    palette.Set(0);
    cArray array(3, 2);
    const float values[] = {-100.0f, -50.0f, 0.0f, 50.0f, 100.0f, NAN};
    // Row-major copy: the first row holds -100, -50, 0 and the second holds 50, 100, NaN.
    std::copy(values, values + 6, array.data);

    wxImage image = PaletteImage(array, palette, wxRect(0, 0, 3, 2), wxSize(3, 2));

    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(wxSize(3, 2), image.GetSize());
    std::vector<wxColour> expected = {{255, 0, 0}, {129, 0, 0}, {1, 0, 0},
                                      {0, 126, 0}, {0, 252, 0}, {255, 255, 0}};
    EXPECT_EQ(expected, RowMajorPixels(image));
}

TEST(ArrayPanelPaletteImage, CellsOutsideTheArrayAreBlack)
{
    cPalette palette = GreyPalette();
    cNumberedArray numbered(3, 2);

    // One column left of the array to two beyond it, one row below it.
    wxImage image = PaletteImage(numbered.array, palette, wxRect(-1, 1, 6, 2), wxSize(6, 2));

    ASSERT_TRUE(image.IsOk());
    // Pixel column 0 is array column -1. Pixels 1 to 3 are columns 0 to 2 of row 1, with values
    // 100 to 102. Pixels 4 and 5 are columns 3 and 4, and pixel row 1 is array row 2.
    EXPECT_EQ(*wxBLACK, PixelAt(image, 0, 0));
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(PaletteColour(palette, x + 100), PixelAt(image, x + 1, 0)) << "column " << x;
    }
    EXPECT_EQ(*wxBLACK, PixelAt(image, 4, 0));
    EXPECT_EQ(*wxBLACK, PixelAt(image, 5, 0));
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(*wxBLACK, PixelAt(image, x, 1)) << "below the array, column " << x;
    }
}

// Zero width, negative height and a zero output size each give an invalid image. The last case
// asks for 40000 × 40000 × 3 = 4.8 billion bytes, above an int's limit of about 2.1 billion.
TEST(ArrayPanelPaletteImage, EmptyOrOversizedRectangleGivesNoImage)
{
    cPalette palette = GreyPalette();
    cArray array(4, 4);
    array.Clear();
    EXPECT_FALSE(PaletteImage(array, palette, wxRect(0, 0, 0, 4), wxSize(4, 4)).IsOk());
    EXPECT_FALSE(PaletteImage(array, palette, wxRect(0, 0, 4, -1), wxSize(4, 4)).IsOk());
    EXPECT_FALSE(PaletteImage(array, palette, wxRect(0, 0, 4, 4), wxSize(0, 4)).IsOk());
    // Three bytes a pixel would overflow the toolkit's int-sized buffer.
    EXPECT_FALSE(PaletteImage(array, palette, wxRect(0, 0, 4, 4), wxSize(40000, 40000)).IsOk());
}

// Pixel columns a to b (inclusive) of row `y`, each expected to be `colour`.
void ExpectRun(const wxImage& image, int y, int a, int b, const wxColour& colour)
{
    // Inclusive at both ends, so ExpectRun(image, y, 3, 4, c) checks two pixels.
    for (int x = a; x <= b; ++x) {
        EXPECT_EQ(colour, PixelAt(image, x, y)) << "pixel " << x << ", " << y;
    }
}

// The expected runs match cell = floor(pixel × cells / pixels). For 3 cells over 7 pixels, pixel 2
// gives 0.86 → cell 0, pixel 3 gives 1.29 → cell 1, and pixel 5 gives 2.14 → cell 2.
TEST(ArrayPanelPaletteImage, StretchesEachCellOverTheSamePixelsAClickThereNames)
{
    cPalette palette = GreyPalette();
    cNumberedArray numbered(3, 2);
    const cArray& array = numbered.array;

    wxImage enlarged = PaletteImage(array, palette, wxRect(0, 0, 3, 2), wxSize(7, 5));
    ASSERT_TRUE(enlarged.IsOk());
    // Columns 0-2 show cell 0, 3-4 cell 1, 5-6 cell 2; rows 0-2 row 0, 3-4 row 1.
    for (int y = 0; y < 5; ++y) {
        // Pixel rows 0 to 2 show array row 0, whose values start at 0; rows 3 and 4 show row 1,
        // starting at 100.
        float row = y < 3 ? 0.0f : 100.0f;
        ExpectRun(enlarged, y, 0, 2, PaletteColour(palette, row));
        ExpectRun(enlarged, y, 3, 4, PaletteColour(palette, row + 1));
        ExpectRun(enlarged, y, 5, 6, PaletteColour(palette, row + 2));
        for (int x = 0; x < 7; ++x) {
            // Ties drawing to hit-testing: the cell PointUnderClick names for a pixel must be the
            // cell whose colour is drawn there, so a click reports the value the user sees.
            wxPoint cell = PointUnderClick(wxPoint(x, y), wxSize(7, 5), 3, 2);
            EXPECT_EQ(PaletteColour(palette, array.Get(cell.x, cell.y)), PixelAt(enlarged, x, y))
                << "pixel " << x << ", " << y;
        }
    }

    cNumberedArray wide(8, 1);
    // Shrinking 8 columns into 3 pixels samples cells 0, 2 and 5, that is floor(x × 8 / 3) =
    // floor(0, 2.67, 5.33), so the cells in between are not shown.
    wxImage shrunk = PaletteImage(wide.array, palette, wxRect(0, 0, 8, 1), wxSize(3, 1));
    ASSERT_TRUE(shrunk.IsOk());
    ExpectRun(shrunk, 0, 0, 0, PaletteColour(palette, 0));
    ExpectRun(shrunk, 0, 1, 1, PaletteColour(palette, 2));
    ExpectRun(shrunk, 0, 2, 2, PaletteColour(palette, 5));
}

// One table row: a name for the generated test, the client size, the array size, the requested
// origin and the layout NumericLayout should return.
struct cLayoutCase {
    const char* what;
    wxSize client;
    uint32_t width, height;
    int originX, originY;
    cNumericLayout expected;
};

class ArrayPanelNumericLayout : public testing::TestWithParam<cLayoutCase> {};

TEST_P(ArrayPanelNumericLayout, CountsCellsCentresThemAndClampsTheOrigin)
{
    const cLayoutCase& c = GetParam();
    // Cells here are 48 by 32 pixels. 500 / 48 gives 10 columns with 20 pixels left, so the margin
    // is 10; 400 / 32 gives 12 rows with 16 left, so the margin is 8. The origin is kept between 0
    // and size minus count (64 − 10 = 54, 64 − 12 = 52), and is 0 when the array is smaller. With
    // no whole cell, the margins are half the client (47 / 2 = 23) and 70 clamps to 64.
    cNumericLayout layout = NumericLayout(c.client, c.width, c.height, c.originX, c.originY);
    EXPECT_EQ(c.expected.cols, layout.cols);
    EXPECT_EQ(c.expected.rows, layout.rows);
    EXPECT_EQ(c.expected.marginX, layout.marginX);
    EXPECT_EQ(c.expected.marginY, layout.marginY);
    EXPECT_EQ(c.expected.originX, layout.originX);
    EXPECT_EQ(c.expected.originY, layout.originY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayPanelNumericLayout,
    testing::Values(
        cLayoutCase{"origin_in_range", {500, 400}, 64, 64, 3, 7, {10, 12, 10, 8, 3, 7}},
        cLayoutCase{"origin_past_the_edge", {500, 400}, 64, 64, 60, 60, {10, 12, 10, 8, 54, 52}},
        cLayoutCase{"origin_at_the_last_fit", {500, 400}, 64, 64, 54, 52, {10, 12, 10, 8, 54, 52}},
        cLayoutCase{"huge_origin", {500, 400}, 64, 64, INT_MAX, INT_MAX, {10, 12, 10, 8, 54, 52}},
        cLayoutCase{"negative_origin", {500, 400}, 64, 64, -5, -1, {10, 12, 10, 8, 0, 0}},
        cLayoutCase{"array_smaller_than_view", {500, 400}, 8, 4, 3, 2, {10, 12, 10, 8, 0, 0}},
        cLayoutCase{"exact_fit", {480, 320}, 64, 64, 0, 0, {10, 10, 0, 0, 0, 0}},
        cLayoutCase{"no_whole_cell", {47, 31}, 64, 64, 70, 10, {0, 0, 23, 15, 64, 10}},
        cLayoutCase{"collapsed_window", {0, 0}, 64, 64, 0, 0, {0, 0, 0, 0, 0, 0}}),
    [](const testing::TestParamInfo<cLayoutCase>& info) { return info.param.what; });

// Texts keyed by their position, to look cells up as the user sees them.
std::map<std::pair<int, int>, wxString> TextsByPosition(const std::vector<cNumericCell>& cells)
{
    // A later cell overwrites an earlier one at the same position, so the map comes out smaller
    // than the vector when two cells collide; the size check below relies on this.
    std::map<std::pair<int, int>, wxString> texts;
    for (const cNumericCell& cell : cells) {
        texts[std::make_pair(cell.position.x, cell.position.y)] = cell.text;
    }
    return texts;
}

wxString At(const std::map<std::pair<int, int>, wxString>& texts, int x, int y)
{
    auto found = texts.find({x, y});
    // A missing position yields "(no cell)", which fails the comparison with a readable text
    // instead of adding an empty entry to the map.
    return found == texts.end() ? wxString("(no cell)") : found->second;
}

TEST(ArrayPanelNumericCells, PrintsEveryVisibleValueAtItsCellOffset)
{
    cNumberedArray numbered(64, 64);
    cNumericLayout layout = NumericLayout({500, 400}, 64, 64, 0, 0);

    std::vector<cNumericCell> cells = NumericCells(numbered.array, layout);

    // 10 columns × 12 rows = 120 cells. Each text sits 6 right and 10 down from its cell corner:
    // cell (0, 0) lands at (10 + 6, 8 + 10) = (16, 18). Cell (9, 11) lands at (10 + 9·48 + 6, 8 +
    // 11·32 + 10) = (448, 370) and holds 9 + 1100.
    ASSERT_EQ(120u, cells.size());
    auto texts = TextsByPosition(cells);
    ASSERT_EQ(120u, texts.size()) << "two cells share a position";
    EXPECT_EQ("0.0", At(texts, 16, 18));
    EXPECT_EQ("1109.0", At(texts, 448, 370)); // cell (9, 11)
    EXPECT_EQ("205.0", At(texts, 5 * 48 + 16, 2 * 32 + 18));
}

TEST(ArrayPanelNumericCells, StartAtTheOriginAndReadZeroBeyondTheArray)
{
    cNumberedArray numbered(64, 64);
    auto shifted = TextsByPosition(NumericCells(numbered.array, NumericLayout({500, 400}, 64, 64, 60, 60)));
    // Origin 60, 60 clamps to 54, 52, so the first cell shows 54 + 5200 = 5254 and the last shows
    // cell (63, 63).
    EXPECT_EQ("5254.0", At(shifted, 16, 18)); // origin lowered to (54, 52)
    EXPECT_EQ("6363.0", At(shifted, 448, 370));

    cNumberedArray small(8, 4);
    // The layout still has 10 by 12 cells for an 8 by 4 array. Cell (7, 3) is the last real one,
    // holding 307, and cells in column 8 or row 4 print 0.0.
    auto beyond = TextsByPosition(NumericCells(small.array, NumericLayout({500, 400}, 8, 4, 0, 0)));
    EXPECT_EQ("307.0", At(beyond, 7 * 48 + 16, 3 * 32 + 18));
    EXPECT_EQ("0.0", At(beyond, 8 * 48 + 16, 18));
    EXPECT_EQ("0.0", At(beyond, 16, 4 * 32 + 18));
}

TEST(ArrayPanelNumericCells, FormatsWithOneDecimalIncludingNotANumber)
{
    cArray array(3, 1);
    const float values[] = {-0.04f, 2.25f, NAN};
    std::copy(values, values + 3, array.data);
    // 144 by 32 holds exactly 3 by 1 cells with no margin, so the texts sit at x = 6, 54, 102 and
    // y = 10.
    auto texts = TextsByPosition(NumericCells(array, NumericLayout({144, 32}, 3, 1, 0, 0)));
    // -0.04 keeps its sign when rounded to one decimal, 2.25 prints as 2.2, and the NaN text only
    // needs to contain "nan".
    EXPECT_EQ("-0.0", At(texts, 6, 10));
    EXPECT_EQ("2.2", At(texts, 54, 10));
    EXPECT_NE(wxNOT_FOUND, At(texts, 102, 10).Find("nan"));
}

TEST(ArrayPanelNumericCells, NoneWhenTheClientHoldsNoWholeCell)
{
    cNumberedArray numbered(64, 64);
    // 47 pixels is one short of a 48-pixel column, so no cells appear even though 400 pixels of
    // height would fit 12 rows.
    EXPECT_TRUE(NumericCells(numbered.array, NumericLayout({47, 400}, 64, 64, 0, 0)).empty());
}

// Expected overview: the outer frame, the image rectangle inside it, and the corners of the zoom
// window that marks the visible cells.
struct cOverviewCase {
    const char* what;
    wxSize client;
    uint32_t width, height;
    int originX, originY;
    wxRect frame, image;
    wxPoint zoomTopLeft, zoomBottomRight;
};

class ArrayPanelOverview : public testing::TestWithParam<cOverviewCase> {};

TEST_P(ArrayPanelOverview, FrameImageAndZoomWindow)
{
    const cOverviewCase& c = GetParam();
    cNumericLayout layout = NumericLayout(c.client, c.width, c.height, c.originX, c.originY);
    // The image is a fifth of the client (100 by 80, or 8 by 4 for a 40 by 20 client), placed at
    // (2, 2) in a frame 4 pixels larger. A column spans 100 / 64 = 1.5625 pixels and a row 80 / 64
    // = 1.25 pixels. Origin (54, 52) therefore starts at (2 + 84.375, 2 + 65) → (86, 67). From
    // origin 0, the 10 by 12 visible cells end at (2 + 15.625, 2 + 15) → (17, 17). For the 8 by 4
    // array, 8 × 12.5 = 100 reaches 102.
    cOverviewGeometry geometry = OverviewGeometry(c.client, c.width, c.height, layout);
    EXPECT_EQ(c.frame, geometry.frame);
    EXPECT_EQ(c.image, geometry.image);
    EXPECT_EQ(c.zoomTopLeft, geometry.zoomTopLeft);
    EXPECT_EQ(c.zoomBottomRight, geometry.zoomBottomRight);
}

// For 64 x 64 in 500 x 400 an overview pixel covers 1.5625 columns and 1.25
// rows of cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayPanelOverview,
    testing::Values(
        cOverviewCase{"at_the_start", {500, 400}, 64, 64, 0, 0,
                      {0, 0, 104, 84}, {2, 2, 100, 80}, {2, 2}, {17, 17}},
        cOverviewCase{"lowered_origin", {500, 400}, 64, 64, 60, 60,
                      {0, 0, 104, 84}, {2, 2, 100, 80}, {86, 67}, {102, 82}},
        cOverviewCase{"array_smaller_than_view_marks_all_of_it", {500, 400}, 8, 4, 0, 0,
                      {0, 0, 104, 84}, {2, 2, 100, 80}, {2, 2}, {102, 82}},
        cOverviewCase{"no_whole_cell_is_degenerate", {40, 20}, 64, 64, 0, 0,
                      {0, 0, 12, 8}, {2, 2, 8, 4}, {2, 2}, {2, 2}}),
    [](const testing::TestParamInfo<cOverviewCase>& info) { return info.param.what; });

TEST(ArrayPanelTruncate, TowardZeroSaturatingAndNanIsZero)
{
    // 1e12, the infinities and NaN lie outside int's range, where a plain cast is undefined in
    // C++. The expectations pin saturation to INT_MAX or INT_MIN and NaN to 0.
    EXPECT_EQ(2, TruncateToInt(2.9));
    EXPECT_EQ(-2, TruncateToInt(-2.9));
    EXPECT_EQ(INT_MAX, TruncateToInt(HUGE_VAL));
    EXPECT_EQ(INT_MIN, TruncateToInt(-HUGE_VAL));
    EXPECT_EQ(INT_MAX, TruncateToInt(1e12));
    EXPECT_EQ(0, TruncateToInt(NAN));
}

} // namespace
