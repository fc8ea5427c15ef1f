// How much of a long text a box or a grid cell shows.
#include "ShownText.h"

#include <gtest/gtest.h>

namespace {

// One call: the text, the bounds on characters and on lines, and what ShownText is expected to
// return.
struct cShownCase {
    const char* label;
    wxString text;
    size_t characters;
    size_t lines;
    wxString shown;
};

class ShownTextTest : public ::testing::TestWithParam<cShownCase> {};

TEST_P(ShownTextTest, CutsAtTheFirstBoundReachedAndSaysSo)
{
    EXPECT_EQ(ShownText(GetParam().text, GetParam().characters, GetParam().lines), GetParam().shown);
}

// The largest size_t, a line bound that no text reaches.
const size_t kAnyLines = static_cast<size_t>(-1);

// A text cut by either bound ends in .... When both bounds are passed, the character bound cuts
// first: abc, d, e on three lines with two characters allowed gives ab....
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextTest,
    ::testing::Values(cShownCase{"empty", "", 5, 2, ""},
                      cShownCase{"shorter", "abc", 5, 2, "abc"},
                      cShownCase{"exactly_the_bound", "abcde", 5, 2, "abcde"},
                      cShownCase{"one_longer", "abcdef", 5, 2, "abcde..."},
                      cShownCase{"lines_up_to_the_bound", "a\nb", 50, 2, "a\nb"},
                      cShownCase{"one_line_too_many", "a\nb\nc", 50, 2, "a\nb..."},
                      cShownCase{"characters_before_lines", "abc\nd\ne", 2, 2, "ab..."},
                      cShownCase{"no_line_bound", "a\nb\nc\nd", 50, kAnyLines, "a\nb\nc\nd"}),
    [](const ::testing::TestParamInfo<cShownCase>& info) { return std::string(info.param.label); });

TEST(ShownTextTest, AHugeTextKeepsOnlyItsBeginning)
{
    // Twenty million characters, far past the box bound, so the result is the first
    // kBoxTextCharacters of them plus kCutMarker.
    const wxString huge(wxUniChar('x'), 20'000'000);
    const wxString shown = ShownText(huge, kBoxTextCharacters, kBoxTextLines);
    EXPECT_EQ(shown, wxString(wxUniChar('x'), kBoxTextCharacters) + kCutMarker);
}

} // namespace
