/*
 * Checks the line parser and tokenizer helpers directly, without files. ParseStatement turns one
 * source line into a cStatement holding a name, arguments and a count, and reports through an
 * optional flag when arguments had to be dropped. The tables pin down calls, assignments and bare
 * words, including odd inputs whose results the gathering phase depends on. The tokenizer tests
 * check that ForEachPieceKeepingEmpty and SplitLeadingPieces agree on the number and order of
 * pieces, and that StripComment cuts and trims.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Parser.h"
#include "TestSupport.h"
#include "Tokenizer.h"

namespace {

struct ParseCase {
    std::string text;
    std::string name;
    std::vector<std::string> args;  // count is their number
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c)
{
    return out << '"' << c.text << '"';
}

class ParseStatementTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseStatementTable, CutsNameAndArguments)
{
    const ParseCase& expected = GetParam();
    bool tooMany = false;
    const cStatement statement = ParseStatement(expected.text, &tooMany);

    ExpectStatement(statement, expected.name, expected.args);
    EXPECT_FALSE(tooMany);
}

// Calls: the name is the text before "(", and arguments are split at commas and trimmed, with
// empty ones dropped. "f()" has no argument piece and falls back to the bare-word form, while "f(
// )" gives count 0. "f(g(x))" keeps only "g" because the split stops at the inner "(".
INSTANTIATE_TEST_SUITE_P(Calls, ParseStatementTable, testing::Values(
    ParseCase{"add(r[0], r[1], r[2])", "add", {"r[0]", "r[1]", "r[2]"}},
    ParseCase{"f(a, , b)", "f", {"a", "b"}},
    ParseCase{"f()", "f()", {"0"}},
    ParseCase{"f( )", "f", {}},
    ParseCase{"x = f(a)", "f", {"x", "a"}},
    ParseCase{"x = y = f(a)", "y", {"x", "a"}},
    ParseCase{"= f(a)", "f", {"", "a"}},
    ParseCase{"(a)", "", {"a"}},
    ParseCase{"f(g(x))", "f", {"g"}},
    ParseCase{"end_macro(0)", "end_macro", {"0"}},
    ParseCase{"\tadd(r[0],r[1]) // sum\r", "add", {"r[0]", "r[1]"}},
    // Quotes protect nothing: "," splits and "//" starts a comment inside them.
    ParseCase{"print('a,b')", "print", {"'a", "b'"}},
    ParseCase{"print('see // here')", "print", {"'see"}}));

// Assignments put the destination first and map + to add, - to sub, * to multiply, / to divide and
// % to convolve. A minus at the start of an operand stays part of it. Only two operands are kept
// ("a+b+c" gives add x a b), four operands give an empty statement, and "2.5e-3" splits at its
// minus into sub x 2.5e 3.
INSTANTIATE_TEST_SUITE_P(Assignments, ParseStatementTable, testing::Values(
    ParseCase{"x = y", "load", {"x", "y"}},
    ParseCase{"x = -3", "load", {"x", "-3"}},
    ParseCase{"x = a+b", "add", {"x", "a", "b"}},
    ParseCase{"x = a - b", "sub", {"x", "a", "b"}},
    ParseCase{"x = -a * b", "multiply", {"x", "-a", "b"}},
    ParseCase{"x = a / b", "divide", {"x", "a", "b"}},
    ParseCase{"x = r[0] % k[1]", "convolve", {"x", "r[0]", "k[1]"}},
    ParseCase{"x = a - -3", "sub", {"x", "a", "-3"}},
    ParseCase{"x = a*-3", "multiply", {"x", "a", "-3"}},
    // The third piece is taken untrimmed.
    ParseCase{"x = a - - 3", "sub", {"x", "a", "- 3"}},
    ParseCase{"x = a+b+c", "add", {"x", "a", "b"}},
    ParseCase{"x = a+b+c+d", "", {}},
    ParseCase{"x = 2.5e-3", "sub", {"x", "2.5e", "3"}},
    ParseCase{"x = a+", "load", {"x", "a"}},
    ParseCase{"x = +", "load", {"x", ""}},
    ParseCase{"x = = y", "", {}},
    ParseCase{"x = -", "", {}},
    ParseCase{"x = a+ -", "add", {"x", "a", "-"}},
    ParseCase{"x = 1 // note", "load", {"x", "1"}}));

// A line with no argument piece becomes a name equal to its trimmed, comment-stripped text, with a
// single argument "0". "x =" keeps the blank before "=" in the name.
INSTANTIATE_TEST_SUITE_P(BareWords, ParseStatementTable, testing::Values(
    ParseCase{"#top", "#top", {"0"}},
    ParseCase{"!debug", "!debug", {"0"}},
    ParseCase{"!debug()", "!debug()", {"0"}},
    ParseCase{"x =", "x ", {"0"}},
    ParseCase{"x=", "x", {"0"}},
    ParseCase{"f(", "f(", {"0"}},
    ParseCase{"", "", {"0"}},
    ParseCase{" \t\r", "", {"0"}},
    ParseCase{"   // only a comment", "", {"0"}},
    ParseCase{std::string("a\0b", 3), std::string("a\0b", 3), {"0"}}));

// Builds a call with the given number of arguments; for example, CallWith("f", 3) is "f(a0, a1,
// a2)".
std::string CallWith(const std::string& head, int arguments)
{
    std::string text = head + "(";
    for (int i = 0; i < arguments; ++i) text += (i ? ", a" : "a") + std::to_string(i);
    return text + ")";
}

TEST(ParseStatementLimits, ThirtyTwoArgumentsAreKept)
{
    bool tooMany = false;
    const cStatement statement = ParseStatement(CallWith("f", 32), &tooMany);
    EXPECT_EQ(statement.count, 32);
    EXPECT_EQ(statement.args[31], "a31");
    EXPECT_FALSE(tooMany);
}

TEST(ParseStatementLimits, ExtraArgumentsAreDroppedAndFlagged)
{
    bool tooMany = false;
    // The destination x takes slot 0, so 32 call arguments make 33 in all: a0 to a30 fill slots 1
    // to 31, and a31 is dropped.
    const cStatement statement = ParseStatement(CallWith("x = f", 32), &tooMany);
    EXPECT_EQ(statement.count, 32);
    EXPECT_EQ(statement.args[0], "x");
    EXPECT_EQ(statement.args[31], "a30");
    EXPECT_TRUE(tooMany);

    // Without a flag to set, the line is still cut safely.
    EXPECT_EQ(ParseStatement(CallWith("f", 40)).count, 32);
}

// endedBy holds the delimiter that closed each piece, or '\0' where the text ran out.
struct SplitCase {
    std::string text;
    const char* delimiters;
    std::vector<std::string> tokens;
    std::vector<char> endedBy;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c)
{
    return out << '"' << c.text << "\" by \"" << c.delimiters << '"';
}

class SplitKeepingEmptyTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitKeepingEmptyTable, KeepsEmptyPiecesUpToTheLastNonEmptyOne)
{
    const SplitCase& expected = GetParam();
    std::vector<std::string> tokens;
    std::vector<char> endedBy;
    ForEachPieceKeepingEmpty(expected.text, expected.delimiters, [&](std::string_view piece, char delimiter) {
        tokens.emplace_back(piece);
        endedBy.push_back(delimiter);
    });
    ASSERT_EQ(tokens.size(), expected.tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i], expected.tokens[i]) << "token " << i;
        EXPECT_EQ(endedBy[i], expected.endedBy[i]) << "token " << i;
    }

    // The leading pieces agree with the whole split.
    const cLeadingPieces leading = SplitLeadingPieces(expected.text, expected.delimiters);
    EXPECT_EQ(leading.count, tokens.size());
    // Only the first kKept pieces are stored, but count still covers every piece.
    for (size_t i = 0; i < std::min(tokens.size(), cLeadingPieces::kKept); ++i)
        EXPECT_EQ(leading.pieces[i], tokens[i]) << "piece " << i;
}

// Empty pieces between delimiters are reported ("[[x]]" gives "", "", "x"), but trailing ones are
// not. So "()" yields one empty piece ended by '(' and nothing after ')', and "r[[[" yields only
// "r".
INSTANTIATE_TEST_SUITE_P(Tokenizer, SplitKeepingEmptyTable, testing::Values(
    SplitCase{"f(a, b)", "()", {"f", "a, b"}, {'(', ')'}},
    SplitCase{"f()", "()", {"f"}, {'('}},
    SplitCase{"f( )", "()", {"f", " "}, {'(', ')'}},
    SplitCase{"(a)", "()", {"", "a"}, {'(', ')'}},
    SplitCase{"f(g(x))", "()", {"f", "g", "x"}, {'(', '(', ')'}},
    SplitCase{"()", "()", {""}, {'('}},
    SplitCase{"", "()", {}, {}},
    SplitCase{"a+b-c", "+-/*%", {"a", "b", "c"}, {'+', '-', '\0'}},
    SplitCase{"r[[[", "[]", {"r"}, {'['}},
    SplitCase{"[[x]]", "[]", {"", "", "x"}, {'[', '[', ']'}},
    SplitCase{std::string("a\0b", 3), "+", {std::string("a\0b", 3)}, {'\0'}}));

TEST(StripComment, CutsAtTheFirstCommentAndTrims)
{
    EXPECT_EQ(StripComment("  x = 1 // note "), "x = 1");
    EXPECT_EQ(StripComment("a//b//c"), "a");
    EXPECT_EQ(StripComment("\t\v\f x\r\n"), "x");
    EXPECT_EQ(StripComment("// all comment"), "");
    // A single slash is not a comment, so the text is kept whole.
    EXPECT_EQ(StripComment("a / b"), "a / b");
}

} // namespace
