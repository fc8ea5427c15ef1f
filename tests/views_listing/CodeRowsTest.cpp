// The listing's rows: reading user-script lines, numbering code rows,
// opening and closing macro calls, and finding the row of an address.
#include "CodeRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the visible items' texts in order, so that a test can compare the whole listing at
// once.
std::vector<std::string> Items(const cCodeRows& rows)
{
    std::vector<std::string> items;
    for (long i = 0; i < rows.ItemCount(); ++i)
        items.push_back(rows.ItemText(i));
    return items;
}

long ItemStartingWith(const cCodeRows& rows, const std::string& start)
{
    for (long i = 0; i < rows.ItemCount(); ++i) {
        // rfind with position 0 only matches at the start, so this is a prefix test; -1 when no
        // visible item starts with `start`.
        if (rows.ItemText(i).rfind(start, 0) == 0)
            return i;
    }
    return -1;
}

// One code line, one comment, and a macro call with two lines of expansion
// between its start and end lines.
const char* const kOneMacro =
    "x|a = 1\n"
    "CB|// note\n"
    "M|b = twice(a)\n"
    "x>|start_macro(0)\n"
    "x>|t = a + a\n"
    "x>|b = t + 1\n"
    "x>|end_macro(0)\n";

TEST(ListingCodeRows, ClosedMacroShowsTheAddressOfItsFirstCodeRow)
{
    // An item reads as the address right-aligned in five columns, then " [+]", " [-]" or four
    // blanks, then ": " and the text; rows without an address leave the number blank.
    cCodeRows rows;
    rows.Load(kOneMacro);
    EXPECT_EQ((std::vector<std::string>{
                  "    0    : a = 1",
                  "         : // note",
                  "    1 [+]: b = twice(a)",
              }),
              Items(rows));
    // Rows() also holds hidden lines: index 3 is start_macro, and row -1 marks a line that has no
    // visible item.
    EXPECT_EQ(-1, rows.Rows()[3].row);
    EXPECT_EQ(-1, rows.ItemOfAddress(2)); // hidden inside the closed call
    EXPECT_EQ(2, rows.ItemOfAddress(1));  // the call row shows 1
}

TEST(ListingCodeRows, OpeningAMacroListsItsExpansionAndClosingHidesItAgain)
{
    cCodeRows rows;
    rows.Load(kOneMacro);
    // ToggleMacro takes a visible item index, here the call row at 2. Once open, the call row
    // drops its number, and its expansion is numbered 1 to 4, becoming items 3 to 6.
    ASSERT_TRUE(rows.ToggleMacro(2));
    EXPECT_EQ((std::vector<std::string>{
                  "    0    : a = 1",
                  "         : // note",
                  "      [-]: b = twice(a)",
                  "    1    : start_macro(0)",
                  "    2    : t = a + a",
                  "    3    : b = t + 1",
                  "    4    : end_macro(0)",
              }),
              Items(rows));
    EXPECT_EQ(3, rows.ItemOfAddress(1)); // the open call row shows no number
    EXPECT_EQ(6, rows.ItemOfAddress(4));
    EXPECT_EQ(6, rows.Rows()[6].row);

    ASSERT_TRUE(rows.ToggleMacro(2));
    EXPECT_EQ(3, rows.ItemCount());
    EXPECT_EQ(-1, rows.Rows()[6].row);
}

TEST(ListingCodeRows, OnlyMacroCallRowsOpen)
{
    cCodeRows rows;
    rows.Load(kOneMacro);
    const std::vector<std::string> before = Items(rows);
    // The code row, the comment, a negative index and indexes past the end all return false and
    // leave the list as it was.
    for (long item : {0L, 1L, -1L, 3L, 99L})
        EXPECT_FALSE(rows.ToggleMacro(item)) << item;
    EXPECT_EQ(before, Items(rows));
}

// An outer call whose expansion holds a call of its own (depth 2).
const char* const kNested =
    "M|x = outer(a)\n"
    "x>|start_macro(0)\n"
    "M>|y = inner(a)\n"
    "x>>|y = a + 1\n"
    "x>|x = y + y\n"
    "x>|end_macro(0)\n"
    "x|z = 0\n";

TEST(ListingCodeRows, NestedCallStaysClosedUntilOpenedAndCarriesTheDepthPrefix)
{
    cCodeRows rows;
    rows.Load(kNested);
    // Closed, the outer call shows address 0 and "z = 0" shows 4. The expansion holds four code
    // rows (start_macro, the inner expansion line, "x = y + y" and end_macro); the inner call row
    // itself takes no address.
    EXPECT_EQ((std::vector<std::string>{"    0 [+]: x = outer(a)", "    4    : z = 0"}), Items(rows));

    ASSERT_TRUE(rows.ToggleMacro(0));
    EXPECT_EQ((std::vector<std::string>{
                  "      [-]: x = outer(a)",
                  "    0    : start_macro(0)",
                  "    1 [+]: y = inner(a)",
                  "    2    : x = y + y",
                  "    3    : end_macro(0)",
                  "    4    : z = 0",
              }),
              Items(rows));

    ASSERT_TRUE(rows.ToggleMacro(2));
    // A depth-2 row carries one extra "   : " prefix, and ItemOfAddress(1) finds that expansion
    // row at 3 rather than the call row at 2, which shows the same number.
    EXPECT_EQ("      [-]: y = inner(a)", rows.ItemText(2));
    EXPECT_EQ("    1    :    : y = a + 1", rows.ItemText(3));
    EXPECT_EQ(3, rows.ItemOfAddress(1));

    // Closing the outer call hides everything inside it, the open inner
    // call included; reopening it shows the inner call still open.
    ASSERT_TRUE(rows.ToggleMacro(0));
    EXPECT_EQ(2, rows.ItemCount());
    ASSERT_TRUE(rows.ToggleMacro(0));
    EXPECT_EQ("    1    :    : y = a + 1", rows.ItemText(3));
}

TEST(ListingCodeRows, RowsMoreThanOneLevelBelowTheirOpenCallStayHidden)
{
    cCodeRows rows;
    // "q = a" sits at depth 3 under a depth-1 call: opening the call does not show it, yet it
    // still takes address 1, so end_macro reads 2.
    rows.Load("M|p = m(a)\n"
              "x>|start_macro(0)\n"
              "x>>>|q = a\n"
              "x>|end_macro(0)\n");
    ASSERT_TRUE(rows.ToggleMacro(0));
    EXPECT_EQ((std::vector<std::string>{"      [-]: p = m(a)", "    0    : start_macro(0)",
                                        "    2    : end_macro(0)"}),
              Items(rows));
}

TEST(ListingCodeRows, ExpansionOfAnUnlistedCallIsHiddenButCounted)
{
    // A macro called from an included file: its expansion arrives without
    // the call line before it.
    cCodeRows rows;
    // With no call row before them, the depth-1 lines never become visible, but they still count:
    // "c = 3" shows address 4 and address 2 has no item.
    rows.Load("x|a = 1\n"
              "x>|start_macro(0)\n"
              "x>|b = 2\n"
              "x>|end_macro(0)\n"
              "x|c = 3\n");
    EXPECT_EQ((std::vector<std::string>{"    0    : a = 1", "    4    : c = 3"}), Items(rows));
    EXPECT_EQ(-1, rows.ItemOfAddress(2));
}

// One listing line with no newline, the item text it must give, and its style; `name` names the
// test case.
struct LineCase {
    const char* name;
    const char* line;
    const char* shown;
    eCodeRowStyle style;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CodeRowLine : public testing::TestWithParam<LineCase> {};

TEST_P(CodeRowLine, IsShownAndStyled)
{
    cCodeRows rows;
    rows.Load(std::string(GetParam().line) + "\n");
    ASSERT_EQ(1, rows.ItemCount());
    EXPECT_EQ(GetParam().shown, rows.ItemText(0));
    EXPECT_EQ(GetParam().style, rows.ItemStyle(0));
}

// The flags are everything before the first bar, and the text after that bar is kept whole,
// further bars included. A label beats a directive, and a directive beats a comment. A line
// without a bar is all flags and shows empty text. A tab becomes four blanks, and a trailing
// carriage return is dropped while other blanks stay. A byte above 127 passes through unchanged.
// Only code rows, including those with no flags, get an address.
const LineCase kLines[] = {
    {"Code", "x|a = b + c", "    0    : a = b + c", eCodeRowStyle::Code},
    {"NoFlagsIsCode", "|a = 1", "    0    : a = 1", eCodeRowStyle::Code},
    {"MacroCall", "M|d = twice(a)", "    0 [+]: d = twice(a)", eCodeRowStyle::MacroCall},
    {"Directive", "P|!create_reg('r', 8, 8)", "         : !create_reg('r', 8, 8)", eCodeRowStyle::Directive},
    {"Comment", "CB|// text", "         : // text", eCodeRowStyle::Comment},
    {"Label", "L|#top", "         : #top", eCodeRowStyle::Label},
    {"LabelBeatsDirective", "PL|#x", "         : #x", eCodeRowStyle::Label},
    {"DirectiveBeatsComment", "PC|!debug", "         : !debug", eCodeRowStyle::Directive},
    {"Blank", "B|", "         : ", eCodeRowStyle::Blank},
    {"BarInText", "x|a | b|c", "    0    : a | b|c", eCodeRowStyle::Code},
    {"NoBarIsAllFlags", "CB", "         : ", eCodeRowStyle::Comment},
    {"TabIsFourBlanks", "x|\ta\tb", "    0    :     a    b", eCodeRowStyle::Code},
    {"CarriageReturnNotShown", "x|a = 1\r", "    0    : a = 1", eCodeRowStyle::Code},
    {"UntrimmedText", "x|  a = 1  ", "    0    :   a = 1  ", eCodeRowStyle::Code},
    {"EightBitText", "C|// caf\xe9", "         : // caf\xe9", eCodeRowStyle::Comment},
};

// The generator names each instance after its case, so a failure reads as, say, "TabIsFourBlanks".
INSTANTIATE_TEST_SUITE_P(ListingFormats, CodeRowLine, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(ListingCodeRows, CodeRowsAreNumberedInOrderPastEveryOtherKindOfRow)
{
    cCodeRows rows;
    rows.Load("P|!include('x')\n"
              "\n"
              "x|a = 1\n"
              "L|#top\n"
              "B|\n"
              "x|b = 2\n"
              "CB|// c\n"
              "x|jump(#top)\n");
    // The empty piece between the two newlines gives no item. The items are the directive 0, "a =
    // 1" 1, the label 2, the blank 3, "b = 2" 4, the comment 5 and the jump 6, so addresses 0, 1
    // and 2 sit at items 1, 4 and 6, and address 3 does not exist.
    EXPECT_EQ(7, rows.ItemCount()); // the empty piece is skipped
    EXPECT_EQ(1, rows.ItemOfAddress(0));
    EXPECT_EQ(4, rows.ItemOfAddress(1));
    EXPECT_EQ(6, rows.ItemOfAddress(2));
    EXPECT_EQ(-1, rows.ItemOfAddress(3));
    EXPECT_EQ(-1, rows.ItemOfAddress(-1));
}

TEST(ListingCodeRows, EmptyTextAndOutOfRangeItemsGiveNothing)
{
    cCodeRows rows;
    rows.Load(kOneMacro);
    // The second Load replaces the first listing completely; empty text leaves no items.
    rows.Load("");
    EXPECT_EQ(0, rows.ItemCount());
    EXPECT_EQ("", rows.ItemText(0));
    EXPECT_EQ("", rows.ItemText(-1));
    EXPECT_EQ(-1, rows.ItemOfAddress(0));
}

TEST(ListingCodeRows, ReloadClosesEveryMacro)
{
    cCodeRows rows;
    rows.Load(kOneMacro);
    ASSERT_TRUE(rows.ToggleMacro(2));
    rows.Load(kOneMacro);
    EXPECT_EQ(3, rows.ItemCount());
    // After the reload, the call row at item 2 again shows "[+]" with its number.
    EXPECT_EQ(2, ItemStartingWith(rows, "    1 [+]"));
}

} // namespace
