// The register viewer's arithmetic without a window: the size a viewer asks
// for, the cell under a click, overview clicks, titles, the save dialog's
// filters and the text of the values files.
#include "SimRegisterViewer.h"

#include "Array.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// A register's size and the client size ViewerClientSize should give for it.
struct cClientSizeCase {
    int width, height;
    wxSize expected;
};

class ViewerClientSizeTest : public testing::TestWithParam<cClientSizeCase> {};

// Registers under 128 rows double in both directions: 10 x 127 asks for 20 x 254, while 1000 x 128
// keeps its size.
TEST_P(ViewerClientSizeTest, DoublesRegistersShorterThan128Rows)
{
    const cClientSizeCase& c = GetParam();
    EXPECT_EQ(c.expected, ViewerClientSize(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerClientSizeTest,
                         testing::Values(cClientSizeCase{100, 100, {200, 200}},
                                         cClientSizeCase{256, 64, {512, 128}},
                                         cClientSizeCase{64, 256, {64, 256}},
                                         cClientSizeCase{10, 127, {20, 254}},
                                         cClientSizeCase{1000, 128, {1000, 128}}));

// A click, the client area it falls in, the register's size and the cell expected under the click.
struct cClickCase {
    const char* what;
    wxPoint click;
    wxSize client;
    uint32_t width, height;
    wxPoint expected;
};

class ViewerPointUnderClick : public testing::TestWithParam<cClickCase> {};

TEST_P(ViewerPointUnderClick, GivesTheStretchedRegisterCell)
{
    const cClickCase& c = GetParam();
    EXPECT_EQ(c.expected, PointUnderClick(c.click, c.client, c.width, c.height));
}

// Each cell is the click times cells over client, cut toward zero. 150 * 100 / 200 gives 75, and
// 51 * 100 / 200 = 25.5 gives 25. Cutting turns -0.5 into 0 and -2.5 into -2. With a client width
// of 0, x is expected to come out as INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerPointUnderClick,
    testing::Values(cClickCase{"doubled_square", {150, 51}, {200, 200}, 100, 100, {75, 25}},
                    cClickCase{"last_cell", {511, 127}, {512, 128}, 256, 64, {255, 63}},
                    cClickCase{"shrunk", {99, 10}, {100, 100}, 400, 400, {396, 40}},
                    cClickCase{"uneven_stretch", {299, 0}, {300, 50}, 7, 3, {6, 0}},
                    cClickCase{"left_of_the_window_truncates_to_zero", {-1, -1}, {200, 200}, 100, 100, {0, 0}},
                    cClickCase{"far_left", {-5, 4}, {200, 200}, 100, 100, {-2, 2}},
                    cClickCase{"collapsed_window", {3, 0}, {0, 0}, 100, 100, {INT_MAX, 0}}),
    [](const testing::TestParamInfo<cClickCase>& info) { return info.param.what; });

// A click, and whether InOverview counts it inside the overview of a 200 x 200 client area.
struct cOverviewClickCase {
    const char* what;
    wxPoint click;
    bool inOverview;
};

class ViewerOverviewArea : public testing::TestWithParam<cOverviewClickCase> {};

// A 200 x 200 client area has a 40 x 40 overview inset by 2 pixels.
TEST_P(ViewerOverviewArea, IsTheInsetFifthOfTheClientArea)
{
    const cOverviewClickCase& c = GetParam();
    EXPECT_EQ(c.inOverview, InOverview(c.click, {200, 200}));
}

// The overview spans 2 to 41 each way: a fifth of 200 is 40 pixels starting at 2. So 41 is inside,
// and 1 and 42 are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerOverviewArea,
    testing::Values(cOverviewClickCase{"inside", {22, 12}, true},
                    cOverviewClickCase{"top_left_corner", {2, 2}, true},
                    cOverviewClickCase{"bottom_right_corner", {41, 41}, true},
                    cOverviewClickCase{"left_of_the_inset", {1, 12}, false},
                    cOverviewClickCase{"right_of_it", {42, 12}, false},
                    cOverviewClickCase{"above_the_inset", {12, 1}, false},
                    cOverviewClickCase{"below_it", {12, 42}, false}),
    [](const testing::TestParamInfo<cOverviewClickCase>& info) { return info.param.what; });

TEST(ViewerOverviewClick, SelectsTheOriginUnderThePointer)
{
    // The origin is the offset into the overview times cells over overview size: (22 - 2) * 100 /
    // 40 = 50 and (12 - 2) * 100 / 40 = 25.
    EXPECT_EQ(wxPoint(50, 25), OverviewClickOrigin({22, 12}, {200, 200}, 100, 100));
    EXPECT_EQ(wxPoint(0, 0), OverviewClickOrigin({2, 2}, {200, 200}, 100, 100));
    // 39 * 100 / 40 = 97.5, which truncates to 97.
    EXPECT_EQ(wxPoint(97, 97), OverviewClickOrigin({41, 41}, {200, 200}, 100, 100));
    // A 1000 x 500 client has a 200 x 100 overview, so 50 * 500 / 200 = 125 across and 2 * 500 /
    // 100 = 10 down.
    EXPECT_EQ(wxPoint(125, 10), OverviewClickOrigin({52, 4}, {1000, 500}, 500, 500));
}

TEST(ViewerTitles, ShowTheNameAndThePointAnalysisValue)
{
    EXPECT_EQ("Register - 'r1'", PlainTitle("r1"));
    EXPECT_EQ("Register - 'r1' : (75, 25) = 0.000000", PointAnalysisTitle("r1", 75, 25, 0.0f));
    EXPECT_EQ("Register - 'x' : (-3, 7) = -12.500000", PointAnalysisTitle("x", -3, 7, -12.5f));
    // The name is text, never part of the format.
    EXPECT_EQ("Register - '%s%d' : (0, 0) = 1.000000", PointAnalysisTitle("%s%d", 0, 0, 1.0f));
}

TEST(ViewerTitles, KeepTheNameBytesUnchanged)
{
    // The title must carry the name's bytes as they are, which To8BitData reads back one for one.
    const char name[] = "caf\xe9";
    wxString title = PlainTitle(name);
    wxCharBuffer bytes = title.To8BitData();
    EXPECT_STREQ("Register - 'caf\xe9'", bytes.data());
}

TEST(ViewerSaveFormat, FollowsTheFilterIndexAlone)
{
    // Only the index counts. Indices 0 to 4 map to the five formats in kSaveWildcard's order, and
    // any other index, -1 included, maps to None.
    EXPECT_EQ(eSaveFormat::Bmp, SaveFormatForFilter(0));
    EXPECT_EQ(eSaveFormat::Jpeg, SaveFormatForFilter(1));
    EXPECT_EQ(eSaveFormat::Png, SaveFormatForFilter(2));
    EXPECT_EQ(eSaveFormat::Dat, SaveFormatForFilter(3));
    EXPECT_EQ(eSaveFormat::Csv, SaveFormatForFilter(4));
    EXPECT_EQ(eSaveFormat::None, SaveFormatForFilter(5));
    EXPECT_EQ(eSaveFormat::None, SaveFormatForFilter(-1));
}

TEST(ViewerSaveFormat, WildcardOffersTheFiltersInIndexOrder)
{
    EXPECT_STREQ("BMP files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|"
                 "DAT files (*.dat)|*.dat|CSV files (*.csv)|*.csv",
                 kSaveWildcard);
}

TEST(ViewerValuesText, OneLinePerRowSeparatedAsAsked)
{
    cArray array(3, 2);
    // -0.0f keeps its sign, 1e-7f prints in exponent form, and NaN prints as nan.
    const float values[] = {0.1f, -2.0f, 1e-7f, 1024.5f, NAN, -0.0f};
    std::copy(values, values + 6, array.data);
    EXPECT_EQ("0.1,-2,1e-07\n1024.5,nan,-0\n", ValuesText(array, ','));
    EXPECT_EQ("0.1 -2 1e-07\n1024.5 nan -0\n", ValuesText(array, ' '));
}

TEST(ViewerValuesText, ReadsBackToTheSameFloats)
{
    cArray array(4, 1);
    // Values that need many digits to read back exactly; 3.4e38f sits near the float maximum.
    const float values[] = {3.14159274f, 1.0f / 3.0f, -7.0e-30f, 3.4e38f};
    std::copy(values, values + 4, array.data);
    std::istringstream text(ValuesText(array, ' '));
    for (float expected : values) {
        std::string token;
        ASSERT_TRUE(text >> token);
        // strtof reads each token back, and memcmp checks that the bits match exactly, not just
        // within a tolerance.
        float read = std::strtof(token.c_str(), nullptr);
        EXPECT_EQ(0, std::memcmp(&expected, &read, sizeof read)) << token;
    }
}

TEST(ViewerValuesText, EmptyArrayGivesNoText)
{
    // No rows means no lines, not even a newline.
    cArray array(0, 0);
    EXPECT_EQ("", ValuesText(array, ','));
}

} // namespace
