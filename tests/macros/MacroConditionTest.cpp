// "!if" / "!endif" in macro bodies and the word-list test behind CONTAINS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "Macros.h"
#include "Records.h"

namespace {

using Lines = std::vector<std::string>;

struct cWordCase {
    const char* list;
    const char* word;
    bool contained;
};

void PrintTo(const cWordCase& c, std::ostream* os)
{
    *os << "'" << c.list << "' / '" << c.word << "'";
}

class ListContainsWordCase : public ::testing::TestWithParam<cWordCase> {};

// Each row's list is searched for its word: only a plain space splits words, quotes are dropped
// wherever they stand, and case counts.
TEST_P(ListContainsWordCase, SplitsAtSpacesAndIgnoresQuotes)
{
    EXPECT_EQ(ListContainsWord(GetParam().list, GetParam().word), GetParam().contained);
}

// Traced rows: "r1\tr2" gives the one word "r1\tr2", so "r2" is absent. "'r'2" loses its quotes
// and becomes "r2", a match. An empty list holds no word, not even the empty one.
INSTANTIATE_TEST_SUITE_P(Words, ListContainsWordCase,
                         ::testing::Values(cWordCase{"r1 r2 r3", "r2", true}, cWordCase{"r1  'r2'", "r2", true},
                                           cWordCase{"  r2  ", "r2", true}, cWordCase{"r22", "r2", false},
                                           cWordCase{"r1\tr2", "r2", false}, cWordCase{"'r'2", "r2", true},
                                           cWordCase{"", "", false}, cWordCase{"R2", "r2", false}));

// The lines that the calls of the test emitted (depth 1, not synthetic).
Lines EmittedTexts()
{
    Lines texts;
    // gSourceLines is the global record that CompileScript fills, so this is read only after a
    // compile. Call lines and SYSTEM lines are left out, so only body text is compared.
    for (const cSourceLine& line : gSourceLines)
        if (line.depth > 0 && line.file != "SYSTEM" && !line.macroCall) texts.push_back(line.text);
    return texts;
}

// The keyword goes into "!if($v, keyword, 'abc')" in the body of cond, and the argument is what
// cond is called with. The flag says whether "kept" comes out.
struct cConditionCase {
    const char* keyword;
    const char* argument;
    bool kept;
};

void PrintTo(const cConditionCase& c, std::ostream* os)
{
    *os << c.keyword << " with " << c.argument;
}

class MacroIfKeyword : public ::testing::TestWithParam<cConditionCase> {};

TEST_P(MacroIfKeyword, DecidesWhetherTheLinesUpToEndifAreEmitted)
{
    const cConditionCase& c = GetParam();
    CompileScript(Script({"!macro_def", "cond($v)", "!macro_begin", std::string("!if($v, ") + c.keyword + ", 'abc')",
                          "kept", "!endif", "after", "!macro_end", std::string("cond(") + c.argument + ")"}));
    // "after" follows the "!endif", so it is emitted in every row. Only "kept" depends on the
    // condition.
    EXPECT_EQ(EmittedTexts(), c.kept ? (Lines{"kept", "after"}) : (Lines{"after"}));
}

// EQUALS and NOTEQUALS compare argument 0 with its quotes; CONTAINS and
// NOTCONTAINS look at its words without them.
INSTANTIATE_TEST_SUITE_P(
    Keywords, MacroIfKeyword,
    ::testing::Values(cConditionCase{"EQUALS", "abc", true}, cConditionCase{"EQUALS", "'abc'", false},
                      cConditionCase{"NOTEQUALS", "abc", false}, cConditionCase{"NOTEQUALS", "'abc'", true},
                      cConditionCase{"CONTAINS", "r1 abc r3", true}, cConditionCase{"CONTAINS", "r1  'abc'", true},
                      cConditionCase{"CONTAINS", "abcd", false}, cConditionCase{"NOTCONTAINS", "r1 abc", false},
                      cConditionCase{"NOTCONTAINS", "abcd", true}, cConditionCase{"equals", "xyz", true}));

// body is the lines between "!macro_begin" and "!macro_end" of m. emitted is what one call of m
// must produce.
struct cFlagCase {
    const char* what;
    Lines body;
    Lines emitted;
};

void PrintTo(const cFlagCase& c, std::ostream* os)
{
    *os << c.what;
}

class MacroIfFlag : public ::testing::TestWithParam<cFlagCase> {};

TEST_P(MacroIfFlag, FollowsTheLatestIfOrEndif)
{
    Lines script{"!macro_def", "m", "!macro_begin"};
    script.insert(script.end(), GetParam().body.begin(), GetParam().body.end());
    // m is called twice, so a flag left dropping by the first call would show as a missing second
    // copy.
    script.insert(script.end(), {"!macro_end", "m", "m"});
    CompileScript(Script(script));

    // The expectation is doubled because each call starts emitting afresh.
    Lines twice = GetParam().emitted;
    twice.insert(twice.end(), GetParam().emitted.begin(), GetParam().emitted.end());
    EXPECT_EQ(EmittedTexts(), twice);
}

// Each "!if" sets the flag from its own test, "!endif" sets it to emitting, and an unknown keyword
// leaves it unchanged. There is no nesting: the latest line decides.
INSTANTIATE_TEST_SUITE_P(
    Flag, MacroIfFlag,
    ::testing::Values(
        cFlagCase{"unknown keyword keeps dropping", {"!if(1, EQUALS, 2)", "a", "!if(1, BOGUS, 1)", "b", "!endif", "c"},
                  {"c"}},
        cFlagCase{"unknown keyword keeps emitting", {"!if(1, BOGUS, 2)", "a"}, {"a"}},
        cFlagCase{"endif without if", {"!endif", "a"}, {"a"}},
        cFlagCase{"the second of two ifs decides", {"!if(1, EQUALS, 2)", "!if(1, EQUALS, 1)", "a"}, {"a"}},
        cFlagCase{"conditions do not nest", {"!if(1, EQUALS, 1)", "!if(1, EQUALS, 2)", "a", "!endif", "b"}, {"b"}},
        cFlagCase{"if without endif drops to the end of the body only; the next call starts emitting",
                  {"a", "!if(1, NOTEQUALS, 1)", "b"},
                  {"a"}}));

// Outside a macro body "!if" and "!endif" are ordinary statements.
TEST(MacroIf, OutsideBodiesIsAnOrdinaryStatement)
{
    CompileScript(Script({"!if(1, EQUALS, 2)", "a", "!endif"}));
    // Each "!if" and "!endif" is summarised with its parsed arguments, like any other statement at
    // depth 0.
    EXPECT_EQ(AllLineSummaries(), (Lines{"-L- d0 l0 !if(1, EQUALS, 2) => !if 1,EQUALS,2", "-L- d0 l1 a => a 0",
                                         "-L- d0 l2 !endif => !endif 0"}));
}

// A nested body's unclosed "!if" does not reach the lines of its caller.
TEST(MacroIf, UnclosedIfStaysInsideItsOwnInstantiation)
{
    // The unclosed "!if" inside inner drops "i". Once inner's expansion ends, the flag belongs to
    // outer again, which still emits "o".
    CompileScript(Script({"!macro_def", "outer", "!macro_begin", "inner", "o", "!macro_end", "!macro_def", "inner",
                          "!macro_begin", "!if(1, EQUALS, 2)", "i", "!macro_end", "outer"}));
    EXPECT_EQ(EmittedTexts(), (Lines{"o"}));
}

} // namespace
