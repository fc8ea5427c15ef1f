// The four palettes and how registers are drawn through them.
#include "Array.h"
#include "Palette.h"
#include "Register.h"

#include <wx/image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One table row: the palette number, the value drawn through it and the 8-bit red, green and blue
// that the pixel must come out as.
struct cColourCase {
    int palette;
    float value;
    int r, g, b;
};

// Lets gtest name a failing parameter by its palette and value instead of dumping the struct's
// bytes.
std::ostream& operator<<(std::ostream& out, const cColourCase& c)
{
    return out << "palette " << c.palette << " value " << c.value;
}

// Draws `values` as one row of a register under the given palette.
std::vector<cRGB> DrawRow(int palette, const std::vector<float>& values)
{
    // Selects the palette that the following Render draws through, so it has to come before the
    // call to Render.
    SetPalette(palette);
    // The width is the number of values and the height is 1, so pixel x of row 0 holds values[x].
    cRegister reg(static_cast<int>(values.size()), 1, "row");
    for (size_t i = 0; i < values.size(); ++i) {
        // Writes straight into the data buffer, which does not touch dirty; a new register starts
        // dirty (see NewRegisterIsZeroDirtyAndBlack), so the Render below still draws.
        reg.data->GetData()[i] = values[i];
    }
    // The image from Render is not freed here, unlike the result of RenderRaw in the tests further
    // down.
    wxImage* image = reg.Render();
    std::vector<cRGB> colours;
    for (int x = 0; x < image->GetWidth(); ++x) {
        colours.push_back({image->GetRed(x, 0), image->GetGreen(x, 0), image->GetBlue(x, 0)});
    }
    return colours;
}

} // namespace

class PaletteColour : public ::testing::TestWithParam<cColourCase> {};

TEST_P(PaletteColour, RenderDrawsTheTabledColour)
{
    const cColourCase& c = GetParam();
    // A one-value row, so pixel 0 carries the colour under test.
    cRGB colour = DrawRow(c.palette, {c.value})[0];
    EXPECT_EQ(colour.r, c.r);
    EXPECT_EQ(colour.g, c.g);
    EXPECT_EQ(colour.b, c.b);
}

// Reading palette 0: -100 gives red 255 and -50 gives 129, while 100 gives green 252 and 100.5,
// past the ramp, gives full green 255. Palette 1 maps -128 to 127 onto 0 to 255, so 0 lands on 128
// and 1.5 on 129. Palette 3 draws 0 to 255 as grey and uses fixed colours past both ends.
INSTANTIATE_TEST_SUITE_P(
    Tables, PaletteColour,
    ::testing::Values(
        // Palette 0: the diverging ramp and its special colours.
        cColourCase{0, -100.0f, 255, 0, 0}, cColourCase{0, -50.0f, 129, 0, 0},
        cColourCase{0, 0.0f, 1, 0, 0}, cColourCase{0, 1.0f, 0, 0, 0},
        cColourCase{0, 50.0f, 0, 126, 0}, cColourCase{0, 100.0f, 0, 252, 0},
        cColourCase{0, 100.5f, 0, 255, 0}, cColourCase{0, -100.5f, 255, 0, 0},
        cColourCase{0, kNaN, 255, 255, 0},
        // Palette 1: grey ramp.
        cColourCase{1, 0.0f, 128, 128, 128}, cColourCase{1, -128.0f, 0, 0, 0},
        cColourCase{1, 127.0f, 255, 255, 255}, cColourCase{1, 127.5f, 255, 255, 255},
        cColourCase{1, -128.5f, 0, 0, 0}, cColourCase{1, kNaN, 255, 0, 0},
        cColourCase{1, 1.5f, 129, 129, 129},
        // Palette 2: grey with the values 1.0 up to 2.0 in magenta; outside
        // the range it continues the grey ramp.
        cColourCase{2, 0.0f, 128, 128, 128}, cColourCase{2, 1.0f, 255, 0, 255},
        cColourCase{2, 1.99f, 255, 0, 255}, cColourCase{2, 0.99f, 128, 128, 128},
        cColourCase{2, 2.0f, 130, 130, 130}, cColourCase{2, kNaN, 255, 0, 0},
        cColourCase{2, 127.5f, 255, 255, 255}, cColourCase{2, -200.0f, 0, 0, 0},
        // Palette 3: 0 to 255 grey, red below, yellow above, blue NaN.
        cColourCase{3, 0.0f, 0, 0, 0}, cColourCase{3, 255.0f, 255, 255, 255},
        cColourCase{3, -0.5f, 255, 0, 0}, cColourCase{3, 255.5f, 255, 255, 0},
        cColourCase{3, kNaN, 0, 0, 255}));

TEST(PaletteTest, Palette0NeverReachesIndex255)
{
    cPalette palette;
    palette.Set(0);
    // The top of palette 0's range truncates to index 254, so values inside the range never read
    // entry 255. Values above the range get full green 255, not green[255], which holds 254.
    EXPECT_EQ(static_cast<int>((palette.high + palette.offset) * palette.scale), 254);
    EXPECT_EQ(palette.red[0], 255);
    EXPECT_EQ(palette.red[127], 1);
    EXPECT_EQ(palette.green[255], 254);
}

TEST(PaletteTest, SamePaletteIsNotRebuilt)
{
    cPalette palette;
    palette.Set(1);
    // Patches an entry so the test can tell whether the next Set rebuilds the tables.
    palette.red[10] = 99;
    // Setting the number already in force leaves the tables as they are, so the patched 99
    // survives.
    palette.Set(1);
    EXPECT_EQ(palette.red[10], 99);
    palette.Set(3);
    // Switching to palette 3 rebuilds the tables, and its grey ramp stores index 10 as red 10.
    EXPECT_EQ(palette.red[10], 10);
    EXPECT_EQ(palette.number, 3);
    EXPECT_EQ(palette.applied, 3);
}

TEST(PaletteTest, UnknownNumberFirstLeavesEverythingBlack)
{
    cPalette palette;
    // An unknown number as the first Set builds no tables, yet number and applied still record 7.
    // Every value, NaN included, then comes out black.
    palette.Set(7);
    EXPECT_EQ(palette.number, 7);
    EXPECT_EQ(palette.applied, 7);
    for (double v : {0.0, 50.0, -50.0, std::nan("")}) {
        uint8_t rgb[3] = {1, 1, 1};
        palette.Colour(v, rgb);
        EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0) << v;
    }
}

TEST(PaletteTest, UnknownNumberKeepsThePaletteInForce)
{
    cPalette palette;
    palette.Set(3);
    // An unknown number after a valid one keeps palette 3's tables and special colours in force,
    // so 300, above 255, still draws yellow.
    palette.Set(-1);
    uint8_t rgb[3];
    palette.Colour(300.0, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 0);
}

// Palette 2's colours above and below its range come from palette 2 itself. Building it after
// palette 0 gives the same colours at ±500 as building it fresh.
TEST(PaletteTest, Palette2OutOfRangeColoursDoNotDependOnThePaletteBefore)
{
    cPalette afterZero;
    afterZero.Set(0);
    afterZero.Set(2);
    cPalette fresh;
    fresh.Set(2);
    for (double v : {500.0, -500.0}) {
        uint8_t a[3], b[3];
        afterZero.Colour(v, a);
        fresh.Colour(v, b);
        EXPECT_EQ(std::vector<int>(a, a + 3), std::vector<int>(b, b + 3)) << v;
    }
}

TEST(RegisterTest, NewRegisterIsZeroDirtyAndBlack)
{
    // A 3 x 2 greyscale register: it has no colour planes, its image is already sized and black
    // before any Render, and its data is zeroed.
    cRegister reg(3, 2, "edges");
    EXPECT_EQ(reg.GetName(), "edges");
    EXPECT_TRUE(reg.dirty);
    EXPECT_FALSE(reg.colour);
    EXPECT_EQ(reg.red, nullptr);
    ASSERT_TRUE(reg.image->IsOk());
    EXPECT_EQ(reg.image->GetWidth(), 3);
    EXPECT_EQ(reg.image->GetRed(2, 1), 0);
    EXPECT_EQ(reg.data->Get(2, 1), 0.0f);
    EXPECT_TRUE(reg.HasStorage());
}

TEST(RegisterTest, NewRegisterDrawsTheColourOfZero)
{
    // Each palette's colour of 0, matching the table rows above: red 1, grey 128, grey 128 and
    // black.
    EXPECT_EQ(DrawRow(0, {0.0f})[0].r, 1);
    EXPECT_EQ(DrawRow(1, {0.0f})[0].g, 128);
    EXPECT_EQ(DrawRow(2, {0.0f})[0].b, 128);
    EXPECT_EQ(DrawRow(3, {0.0f})[0].r, 0);
}

TEST(RegisterTest, RenderRedrawsOnlyWhenDirty)
{
    SetPalette(3);
    cRegister reg(1, 1, "r");
    wxImage* first = reg.Render();
    EXPECT_FALSE(reg.dirty);
    reg.data->GetData()[0] = 200.0f;
    // Render returns the same image each time. Because writing the data did not set dirty, the
    // pixel keeps its old black.
    EXPECT_EQ(reg.Render(), first);
    EXPECT_EQ(first->GetRed(0, 0), 0);
    reg.dirty = true;
    EXPECT_EQ(reg.Render(), first);
    // Once dirty is set by hand, the image is redrawn in place, and palette 3 draws 200 as red
    // 200.
    EXPECT_EQ(first->GetRed(0, 0), 200);
}

TEST(RegisterTest, EmptyRegisterRendersWithoutDrawing)
{
    // A 0 x 0 register still has storage. Render returns an image that is not Ok, and RenderRaw
    // returns a new one that the caller frees, here through unique_ptr.
    cRegister reg(0, 0, "none");
    EXPECT_TRUE(reg.HasStorage());
    EXPECT_FALSE(reg.Render()->IsOk());
    std::unique_ptr<wxImage> raw(reg.RenderRaw());
    EXPECT_FALSE(raw->IsOk());
}

TEST(RegisterTest, ColourPlanesAreClampedAndReadOverTheRegistersSize)
{
    // In colour mode, each plane is clamped to 0 to 255 and truncated (300 becomes 255 and 12.9
    // becomes 12). The planes are read over the register's size, so a smaller plane gives 0
    // outside itself. A NaN in any plane makes the whole pixel red.
    cRegister reg(3, 2, "rgb");
    cArray red(3, 2), green(3, 2), blue(2, 1); // blue is smaller than the register
    red.Clear();
    green.Clear();
    blue.Clear();
    red.GetData()[0] = 300.0f;
    green.GetData()[0] = 12.9f;
    blue.GetData()[0] = -4.0f;
    red.GetData()[1] = 10.0f;
    blue.GetData()[1] = 50.0f;
    // With planes 3 wide, index 3 + 2 is x 2, y 1, and index 3 + 1 below is x 1, y 1.
    green.GetData()[3 + 2] = kNaN;
    red.GetData()[3 + 1] = 77.0f;
    reg.red = &red;
    reg.green = &green;
    reg.blue = &blue;
    reg.colour = true;
    wxImage* image = reg.Render();
    EXPECT_EQ(image->GetRed(0, 0), 255);
    EXPECT_EQ(image->GetGreen(0, 0), 12);
    EXPECT_EQ(image->GetBlue(0, 0), 0);
    EXPECT_EQ(image->GetBlue(1, 0), 50);
    EXPECT_EQ(image->GetRed(1, 1), 77);
    EXPECT_EQ(image->GetBlue(1, 1), 0); // outside the blue plane
    EXPECT_EQ(image->GetRed(2, 1), 255); // NaN in one plane
    EXPECT_EQ(image->GetGreen(2, 1), 0);
    EXPECT_EQ(image->GetBlue(2, 1), 0);
    // The arrays were declared after reg, so they are destroyed before it; their pointers are
    // cleared here while the arrays still exist.
    reg.red = reg.green = reg.blue = nullptr; // the planes are not the register's
}

TEST(RegisterTest, RenderRawIsAFixedGreyOfItsOwn)
{
    // Palette 0 is set only to show that RenderRaw ignores the palette in force.
    SetPalette(0);
    const std::vector<float> values = {0.0f, 127.0f, 1000.0f, -128.0f, -1000.0f, kNaN, 0.9f};
    // RenderRaw maps -128 to 127 onto grey 0 to 255, clamps beyond both ends, draws NaN red and
    // truncates 0.9 to grey 128.
    const std::vector<std::vector<int>> expected = {{128, 128, 128}, {255, 255, 255}, {255, 255, 255},
                                                    {0, 0, 0},       {0, 0, 0},       {255, 0, 0},
                                                    {128, 128, 128}};
    cRegister reg(static_cast<int>(values.size()), 1, "raw");
    std::copy(values.begin(), values.end(), reg.data->GetData());
    std::unique_ptr<wxImage> raw(reg.RenderRaw());
    for (size_t x = 0; x < values.size(); ++x) {
        int ix = static_cast<int>(x);
        EXPECT_EQ((std::vector<int>{raw->GetRed(ix, 0), raw->GetGreen(ix, 0), raw->GetBlue(ix, 0)}),
                  expected[x])
            << values[x];
    }
    // RenderRaw leaves dirty set and never draws into the register's own image, which is still
    // black.
    EXPECT_TRUE(reg.dirty);
    EXPECT_EQ(reg.image->GetRed(0, 0), 0);
}

TEST(RegisterTest, ClearZeroesAndMarksDirty)
{
    cRegister reg(2, 2, "r");
    reg.data->GetData()[3] = 5.0f;
    // Rendering first clears dirty, so the check below shows that Clear sets it again.
    reg.Render();
    reg.Clear();
    EXPECT_TRUE(reg.dirty);
    EXPECT_EQ(reg.data->Get(1, 1), 0.0f);
}

// A register drawn row by row gives each value the colour that the palette
// gives it alone: at the range's ends, just inside and outside them, at
// every step of the ramp, for infinities and NaN, and in the last pixels of
// a row whose length is not a multiple of four.
TEST(PaletteRowTest, EveryPaletteDrawsRowsAsItColoursSingleValues)
{
    // Begins with NaN, both infinities and both signed zeros.
    std::vector<float> values = {kNaN, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 0.0f, -0.0f};
    for (float bound : {-130.0f, -128.0f, -100.0f, 0.0f, 1.0f, 2.0f, 100.0f, 127.0f, 255.0f, 256.0f}) {
        values.push_back(bound);
        // Each range bound is followed by its float neighbours one step below and one step above.
        values.push_back(std::nextafter(bound, -1000.0f));
        values.push_back(std::nextafter(bound, 1000.0f));
    }
    // A sweep in steps of 1/16 across every palette's range. The step is exact in binary, so v
    // takes exactly the values it names.
    for (float v = -131.0f; v < 260.0f; v += 0.0625f) {
        values.push_back(v);
    }
    values.push_back(kNaN); // an odd tail
    for (int palette : {0, 1, 2, 3}) {
        std::vector<cRGB> drawn = DrawRow(palette, values);
        ASSERT_EQ(drawn.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            uint8_t expected[3];
            // The palette in force is the one DrawRow just set, and it is asked for the value's
            // colour at double precision.
            ThePalette().Colour(static_cast<double>(values[i]), expected);
            // ASSERT stops at the first mismatch, which keeps the output short among several
            // thousand values.
            ASSERT_EQ(drawn[i].r, expected[0]) << "palette " << palette << " value " << values[i];
            ASSERT_EQ(drawn[i].g, expected[1]) << "palette " << palette << " value " << values[i];
            ASSERT_EQ(drawn[i].b, expected[2]) << "palette " << palette << " value " << values[i];
        }
    }
}
