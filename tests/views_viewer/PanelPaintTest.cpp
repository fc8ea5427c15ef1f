// What a viewer's panel puts on screen, in image mode and in the numeric
// view. Each test paints into a bitmap, checks pixels that matter and leaves
// the picture as a PNG in the build folder for a look by eye.
#include "ImageChecks.h"
#include "ViewerFixture.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <cmath>

namespace {

const wxSize kClient(500, 400);

wxColour PaletteColour(double v)
{
    uint8_t rgb[3];
    ThePalette().Colour(v, rgb);
    return wxColour(rgb[0], rgb[1], rgb[2]);
}

int CountPixels(const wxImage& image, const wxRect& area, const wxColour& colour)
{
    int count = 0;
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x) {
            count += PixelAt(image, x, y) == colour;
        }
    }
    return count;
}

class PanelPaint : public ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        SetPalette(0);
        // A diagonal ramp from -100 (red) through 0 (black) to 100 (green).
        reg = &AddRegister(64, 64, "ramp");
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                reg->data->data[y * 64 + x] = static_cast<float>((x + y) * 200 / 126 - 100);
            }
        }
        viewer = Open(*reg);
    }

    // Paints the panel as for a kClient-sized client area and keeps the
    // picture under `name`.
    wxImage Shoot(const char* name)
    {
        wxBitmap bitmap(kClient);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            viewer->pPanel->Paint(dc, kClient);
        }
        wxImage shot = bitmap.ConvertToImage();
        shot.SaveFile(wxString(OLVEN_TEST_OUTPUT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
        return shot;
    }

    float Value(int x, int y) const { return reg->data->data[y * 64 + x]; }

    cRegister* reg = nullptr;
    cSimRegisterViewer* viewer = nullptr;
};

TEST_F(PanelPaint, ImageModeStretchesThePaletteImageOverTheClientArea)
{
    wxImage shot = Shoot("viewer_image_mode.png");

    // The middle pixel of register cell (x, y) lies at ((x + 0.5) w / 64,
    // (y + 0.5) h / 64).
    for (wxPoint cell : {wxPoint(0, 0), wxPoint(63, 0), wxPoint(20, 40), wxPoint(63, 63)}) {
        int px = static_cast<int>((cell.x + 0.5) * kClient.x / 64);
        int py = static_cast<int>((cell.y + 0.5) * kClient.y / 64);
        EXPECT_EQ(PaletteColour(Value(cell.x, cell.y)), PixelAt(shot, px, py))
            << "cell " << cell.x << ", " << cell.y;
    }
}

TEST_F(PanelPaint, ImageModeDrawsTheValuesNowNotTheStaleDisplayImage)
{
    reg->dirty = false;
    reg->data->data[0] = NAN;
    wxImage shot = Shoot("viewer_image_mode_nan.png");
    EXPECT_EQ(wxColour(255, 255, 0), PixelAt(shot, 3, 3));
}

TEST_F(PanelPaint, NumericViewDrawsCellsNumbersOverviewAndZoomWindow)
{
    viewer->pPanel->SetNumeric(true);
    nNumericOriginX = 60;
    nNumericOriginY = 60;

    wxImage shot = Shoot("viewer_numeric_view.png");

    EXPECT_EQ(54, nNumericOriginX) << "the origin is lowered to fit and kept";
    EXPECT_EQ(52, nNumericOriginY);

    // Ten by twelve blocks of 50 x 33 pixels, each coloured by its value;
    // the corners of a block hold no digits.
    EXPECT_EQ(PaletteColour(Value(59, 57)), PixelAt(shot, 5 * 50 + 1, 5 * 33 + 31));
    EXPECT_EQ(PaletteColour(Value(63, 63)), PixelAt(shot, 499, 399));

    // The numbers are yellow, starting 6 pixels right of and 10 below their
    // cell's corner, centred by the margins of 10 and 8 pixels.
    const wxColour yellow(255, 255, 0);
    EXPECT_GT(CountPixels(shot, wxRect(5 * 48 + 16, 5 * 32 + 18, 36, 14), yellow), 10);
    EXPECT_EQ(0, CountPixels(shot, wxRect(5 * 48 + 10, 5 * 32 + 8, 5, 9), yellow));

    // Overview frame: black outline of 104 x 84, white inside, the whole
    // register scaled to 100 x 80 at (2, 2).
    EXPECT_EQ(*wxBLACK, PixelAt(shot, 103, 40));
    EXPECT_EQ(*wxBLACK, PixelAt(shot, 40, 83));
    EXPECT_EQ(*wxWHITE, PixelAt(shot, 1, 40));
    EXPECT_EQ(PaletteColour(Value(0, 0)), PixelAt(shot, 2, 2));
    EXPECT_EQ(PaletteColour(Value(32, 16)), PixelAt(shot, 2 + 50 + 1, 2 + 20 + 1));

    // The zoom window: lines from (86, 67) to (102, 82), in yellow.
    EXPECT_EQ(yellow, PixelAt(shot, 90, 67));
    EXPECT_EQ(yellow, PixelAt(shot, 86, 75));
    EXPECT_EQ(yellow, PixelAt(shot, 90, 82));
    EXPECT_EQ(yellow, PixelAt(shot, 102, 75));
}

TEST_F(PanelPaint, NumericViewOfAnArraySmallerThanTheViewStartsAtItsCorner)
{
    cRegister& small = AddRegister(4, 3, "small");
    viewer->pRegister = &small;
    viewer->pPanel->SetArray(small.data);
    viewer->pPanel->SetNumeric(true);
    nNumericOriginX = -3;
    nNumericOriginY = 2;

    wxImage shot = Shoot("viewer_numeric_small.png");

    EXPECT_EQ(0, nNumericOriginX);
    EXPECT_EQ(0, nNumericOriginY);
    // Cell (3, 2) holds 203 and lies in block (3, 2); block (4, 0) is past
    // the array and stays black.
    EXPECT_EQ(PaletteColour(203.0), PixelAt(shot, 3 * 50 + 1, 2 * 33 + 31));
    EXPECT_EQ(*wxBLACK, PixelAt(shot, 4 * 50 + 1, 31));
}

TEST_F(PanelPaint, AColourRegisterIsStretchedEvenInTheNumericView)
{
    cArray red(64, 64), green(64, 64), blue(64, 64);
    red.Clear();
    green.Clear();
    blue.Clear();
    for (int i = 0; i < 64 * 64; ++i) {
        blue.data[i] = 255.0f;
    }
    reg->red = &red;
    reg->green = &green;
    reg->blue = &blue;
    reg->colour = true;
    reg->dirty = true;
    bNumericView = true;
    viewer->UpdateView();

    wxImage shot = Shoot("viewer_colour_register.png");
    reg->red = reg->green = reg->blue = nullptr;

    EXPECT_EQ(wxColour(0, 0, 255), PixelAt(shot, 0, 0)) << "no overview frame";
    EXPECT_EQ(wxColour(0, 0, 255), PixelAt(shot, 250, 200));
    EXPECT_EQ(0, CountPixels(shot, wxRect(0, 0, 500, 400), wxColour(255, 255, 0)));
}

TEST_F(PanelPaint, PaintingOnScreenClampsTheSharedOrigin)
{
    bNumericView = true;
    viewer->UpdateView();
    nNumericOriginX = 1000;
    nNumericOriginY = 1000;

    viewer->pPanel->Refresh(false);
    viewer->pPanel->Update();
    Flush();

    cNumericLayout layout =
        NumericLayout(viewer->pPanel->GetClientSize(), 64, 64, 1000, 1000);
    EXPECT_EQ(layout.originX, nNumericOriginX);
    EXPECT_EQ(layout.originY, nNumericOriginY);
    EXPECT_LT(nNumericOriginX, 64);
}

} // namespace
