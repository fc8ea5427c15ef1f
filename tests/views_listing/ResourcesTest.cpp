// The built-in artwork: every picture the program asks for by name exists at
// the size its window expects.
#include "Resources.h"

#include <gtest/gtest.h>

namespace {

// A picture's name and the width and height it must have.
struct PictureCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class ResourcePicture : public testing::TestWithParam<PictureCase> {};

TEST_P(ResourcePicture, ExistsAtItsSize)
{
    const PictureCase& c = GetParam();
    // An unknown name gives a bitmap that is not IsOk, so the assertion stops here before the size
    // is read.
    const wxBitmap bitmap = GetResourceBitmap(c.name);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(c.width, bitmap.GetWidth());
    EXPECT_EQ(c.height, bitmap.GetHeight());
}

// Toolbar pictures are 16 by 15, "aaaaaa" is 32 by 32 (also loaded as the frame icon below) and
// the splash is 196 by 66.
const PictureCase kToolbarAndSplash[] = {
    {"ico_open", 16, 15},    {"ico_reload", 16, 15},  {"ico_reset", 16, 15},
    {"ico_step", 16, 15},    {"ico_walk", 16, 15},    {"ico_run", 16, 15},
    {"ico_runto", 16, 15},   {"ico_stop", 16, 15},    {"ico_viewxy", 16, 15},
    {"ico_viewnum", 16, 15}, {"ico_breathe", 16, 15}, {"ico_safe", 16, 15},
    {"ico_mixer", 16, 15},   {"ico_tile", 16, 15},    {"ico_demo", 16, 15},
    {"aaaaaa", 32, 32},      {"bmp_splash", 196, 66},
};

INSTANTIATE_TEST_SUITE_P(ListingArtwork, ResourcePicture, testing::ValuesIn(kToolbarAndSplash),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ListingResources, FrameIconIsA32PixelIcon)
{
    const wxIcon icon = GetResourceIcon("aaaaaa");
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(32, icon.GetWidth());
    EXPECT_EQ(32, icon.GetHeight());
}

TEST(ListingResources, UnknownNameGivesNoPicture)
{
    // Unknown and empty names give no picture; "ICO_OPEN" shows that icon lookup is
    // case-sensitive, since "ico_open" exists.
    EXPECT_FALSE(GetResourceBitmap("ico_missing").IsOk());
    EXPECT_FALSE(GetResourceBitmap("").IsOk());
    EXPECT_FALSE(GetResourceIcon("ICO_OPEN").IsOk());
}

TEST(ListingResources, SplashIsOpaque)
{
    // Drawn without a mask at (2, 2): every pixel is part of the picture.
    const wxBitmap splash = GetResourceBitmap("bmp_splash");
    ASSERT_TRUE(splash.IsOk());
    // With no mask and no alpha channel, nothing of what lies under the splash shows through it.
    EXPECT_EQ(nullptr, splash.GetMask());
    EXPECT_FALSE(splash.ConvertToImage().HasAlpha());
}

} // namespace
