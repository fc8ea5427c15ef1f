/*
 * Tests the file reader and the small helpers of source gathering on their own. ReadSourceFile
 * splits a file at line feeds into cSourceLine records and inserts them before a given position in
 * gSourceLines. ApplySubstitutions rewrites a statement's name and used arguments through a define
 * list, and NumberLines gives each line an address; JoinStrings and IsFriendlyNameUsed are checked
 * last. Tests that use the globals reset the shared compiler state first.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "SourceGathering.h"
#include "TestSupport.h"

namespace {

struct ReadCase {
    std::string label;
    std::string bytes;
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << c.label;
}

class ReadSourceFileTable : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadSourceFileTable, OnlyLineFeedsEndLines)
{
    const ReadCase& expected = GetParam();
    cTempDir dir;
    const std::string path = dir.Write("f.ovs", expected.bytes);
    ResetCompilerState();

    // Returns 0 on success. Each line gets the file path and its zero-based number, and none of
    // the classification flags is set yet.
    ASSERT_EQ(ReadSourceFile(path, gSourceLines.end()), 0);
    ASSERT_EQ(gSourceLines.size(), expected.lines.size());
    int number = 0;
    for (const cSourceLine& line : gSourceLines) {
        EXPECT_EQ(line.text, expected.lines[number]);
        EXPECT_EQ(line.file, path);
        EXPECT_EQ(line.line, number);
        EXPECT_FALSE(line.listed || line.handled || line.blank || line.comment || line.label);
        ++number;
    }
}

// Only '\n' ends a line. A trailing one leaves an empty last line, an empty file gives one empty
// line, and '\r', tabs, NUL and high bytes stay in the text.
INSTANTIATE_TEST_SUITE_P(SourceFile, ReadSourceFileTable, testing::Values(
    ReadCase{"trailing line feed", "a\nb\n", {"a", "b", ""}},
    ReadCase{"carriage return kept", "a\r\nb", {"a\r", "b"}},
    ReadCase{"empty file", "", {""}},
    ReadCase{"tabs and blanks kept", "\t x \n", {"\t x ", ""}},
    ReadCase{"NUL and high bytes kept", std::string("a\0b\xe9\n", 5), {std::string("a\0b\xe9", 4), ""}}));

TEST(ReadSourceFile, InsertsBeforeThePosition)
{
    cTempDir dir;
    ResetCompilerState();
    ASSERT_EQ(ReadSourceFile(dir.Write("outer.ovs", "1\n4"), gSourceLines.end()), 0);
    // Inserting before the second element puts inner's lines between outer's "1" and "4".
    ASSERT_EQ(ReadSourceFile(dir.Write("inner.ovs", "2\n3"), std::next(gSourceLines.begin())), 0);

    std::vector<std::string> texts;
    for (const cSourceLine& line : gSourceLines) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(ReadSourceFile, MissingFileOrFolderInsertsNothing)
{
    cTempDir dir;
    ResetCompilerState();
    EXPECT_EQ(ReadSourceFile(dir / "absent.ovs", gSourceLines.end()), -1);
    // A folder path fails the same way as a missing file: it returns -1 and adds no lines.
    EXPECT_EQ(ReadSourceFile(dir.WithSlash(), gSourceLines.end()), -1);
    EXPECT_TRUE(gSourceLines.empty());
}

// Builds a statement from the given name, with the arguments filling slots 0 upward.
cStatement Statement(const std::string& name, std::vector<std::string> args)
{
    cStatement statement;
    statement.name = name;
    for (size_t i = 0; i < args.size(); ++i) statement.args.Set(i, args[i]);
    statement.count = static_cast<int32_t>(args.size());
    return statement;
}

cDefineList Defines(std::vector<cDefine> pairs)
{
    cDefineList defines;
    for (const cDefine& pair : pairs) defines.push_back(pair);
    return defines;
}

TEST(ApplySubstitutions, ReplacesWholeWordsOnly)
{
    // Only an argument equal to a define's name is replaced; reg[A], the quoted 'A' and lower-case
    // a stay as they are.
    cStatement statement = Statement("load", {"x", "A", "reg[A]", "'A'", "a"});
    ApplySubstitutions(statement, Defines({{"A", "5"}}));
    EXPECT_EQ(statement.args[1], "5");
    EXPECT_EQ(statement.args[2], "reg[A]");
    EXPECT_EQ(statement.args[3], "'A'");
    EXPECT_EQ(statement.args[4], "a");
}

TEST(ApplySubstitutions, ReplacesTheNameAndLeavesUnusedSlots)
{
    cStatement statement = Statement("add", {"x"});
    statement.args.Set(1, "add");  // beyond count: not touched
    ApplySubstitutions(statement, Defines({{"add", "sub"}}));
    EXPECT_EQ(statement.name, "sub");
    EXPECT_EQ(statement.args[1], "add");
}

TEST(ApplySubstitutions, ChainsResolveOnlyForward)
{
    // Each define is applied once, in list order, so a value is replaced again only by later
    // defines. A→B then B→C gives C, while the reversed order stops at B.
    cStatement forward = Statement("f", {"A"});
    ApplySubstitutions(forward, Defines({{"A", "B"}, {"B", "C"}}));
    EXPECT_EQ(forward.args[0], "C");

    cStatement backward = Statement("f", {"A"});
    ApplySubstitutions(backward, Defines({{"B", "C"}, {"A", "B"}}));
    EXPECT_EQ(backward.args[0], "B");

    // A define that leads back to an earlier name does not loop.
    cStatement cycle = Statement("f", {"A"});
    // Trace: A becomes B, the second define turns B back into A, and the third turns A into Z.
    ApplySubstitutions(cycle, Defines({{"A", "B"}, {"B", "A"}, {"A", "Z"}}));
    EXPECT_EQ(cycle.args[0], "Z");
}

TEST(ApplySubstitutions, FirstFormUsesTheGlobalDefines)
{
    ResetCompilerState();
    gDefines.push_back({"N", "7"});
    cStatement statement = Statement("f", {"N"});
    // This form takes a line but still reads the global gDefines.
    ApplySubstitutions(statement, cSourceLine());
    EXPECT_EQ(statement.args[0], "7");
}

TEST(NumberLines, HandledLinesShareTheNextAddress)
{
    ResetCompilerState();
    // A handled line takes the current address; an unhandled line takes it and then advances it.
    // So T,F,T,T,F,F gives 0,0,1,1,1,2, overwriting the 99 in every line.
    for (bool handled : {true, false, true, true, false, false}) {
        cSourceLine line;
        line.handled = handled;
        line.address = 99;
        gSourceLines.push_back(line);
    }
    NumberLines();
    std::vector<int32_t> addresses;
    for (const cSourceLine& line : gSourceLines) addresses.push_back(line.address);
    EXPECT_EQ(addresses, (std::vector<int32_t>{0, 0, 1, 1, 1, 2}));
}

TEST(SharedHelpers, JoinStringsAndFriendlyNames)
{
    EXPECT_EQ(JoinStrings({}), "");
    // The pieces are joined with no separator.
    EXPECT_EQ(JoinStrings({"    ->a\n", "    ->b\n"}), "    ->a\n    ->b\n");

    ResetCompilerState();
    gFriendlyNames.push_back({"img", 0});
    // A friendly name matches only exactly, including case, and never by prefix.
    EXPECT_TRUE(IsFriendlyNameUsed("img"));
    EXPECT_FALSE(IsFriendlyNameUsed("Img"));
    EXPECT_FALSE(IsFriendlyNameUsed("im"));
}

} // namespace
