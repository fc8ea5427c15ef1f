// The pieces macro expansion and object code build text with: the formal
// replacement, the string table and the statement's argument block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Macros.h"
#include "Records.h"

namespace {

struct cReplaceCase {
    std::string text;
    std::string from;
    std::string to;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const cReplaceCase& c)
{
    return out << '"' << c.text << "\" with \"" << c.from << "\" -> \"" << c.to << '"';
}

class ReplaceAllOccurrencesTable : public testing::TestWithParam<cReplaceCase> {};

// Left to right, not overlapping, and what is put in is not searched again.
TEST_P(ReplaceAllOccurrencesTable, ReplacesEveryOccurrenceOnce)
{
    const cReplaceCase& c = GetParam();
    std::string text = c.text;
    size_t announced = std::string::npos;
    ReplaceAllOccurrences(text, c.from, c.to, [&announced](size_t length) { announced = length; });
    EXPECT_EQ(text, c.expected);
    if (c.expected != c.text) {
        EXPECT_EQ(announced, c.expected.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formals, ReplaceAllOccurrencesTable,
    testing::Values(cReplaceCase{"x = $a + $ab", "$a", "1", "x = 1 + 1b"},
                    cReplaceCase{"aaaaa", "aa", "b", "bba"},
                    cReplaceCase{"abababab", "abab", "X", "XX"},
                    cReplaceCase{"aaab", "aab", "Y", "aY"},
                    cReplaceCase{"aabaabaaab", "aabaaab", "Z", "aabZ"},
                    cReplaceCase{"$$$$$$x", "$$$x", "q", "$$$q"},
                    cReplaceCase{"$$$$$$", "$$$x", "q", "$$$$$$"},
                    cReplaceCase{"$a", "$a", "$a$a", "$a$a"},
                    cReplaceCase{"short", "longer than the text", "", "short"},
                    cReplaceCase{std::string("a\0b\0a", 5), std::string("\0a", 2), "!", std::string("a\0b!", 4)}));

// A long formal on a long line: found where it stands, past every byte that
// begins it.
TEST(ReplaceAllOccurrences, FindsALongWordAfterALongRunOfItsFirstByte)
{
    const std::string word = std::string(1000, '$') + "x";
    std::string text = std::string(5000, '$') + "x" + std::string(3000, '$');
    ReplaceAllOccurrences(text, word, "Q");
    EXPECT_EQ(text, std::string(4000, '$') + "Q" + std::string(3000, '$'));
}

TEST(StringTable, KeepsEveryTextInOrderEmptyOnesIncluded)
{
    cStringTable table;
    table.push_back("core");
    table.push_back("");
    table.push_back(std::string("a\0b", 3));
    table.push_back("");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], "core");
    EXPECT_EQ(table[1], "");
    EXPECT_EQ(table[2], std::string("a\0b", 3));
    EXPECT_EQ(table[3], "");
}

// Several slots set at once keep the others, shared texts included.
TEST(StatementArgs, SeveralSlotsAreSetInOneRebuild)
{
    cStatementArgs args;
    const std::string_view texts[] = {"'a'", "x", "'b'"};
    args.Assign(texts, 3);
    const cSharedText shared(std::string(100, 'v'));
    args.Share(1, shared);

    const size_t slots[] = {0, 2, 4};
    const std::string_view references[] = {"str[0]", "str[1]", "str[2]"};
    args.Set(slots, references, 3);

    std::string_view read[6];
    args.Read(read, 6);
    EXPECT_EQ(read[0], "str[0]");
    EXPECT_EQ(read[1].data(), shared.str().data());
    EXPECT_EQ(read[2], "str[1]");
    EXPECT_EQ(read[3], "");
    EXPECT_EQ(read[4], "str[2]");
    EXPECT_EQ(read[5], "");
    EXPECT_EQ(args.size(), 5u);
}

} // namespace
