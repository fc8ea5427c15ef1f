// Expansion blocks: formals, nesting and depth, the call trail, macro-local
// names, calls from include files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "Records.h"

namespace {

using Lines = std::vector<std::string>;

// Builds a whole definition as one string of "\n"-joined lines; nested in another Script call it
// still counts as 3 + body + 1 script lines, which is why a call after a one-line definition shows
// l5.
std::string Definition(const std::string& signature, const Lines& body)
{
    Lines lines{"!macro_def", signature, "!macro_begin"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("!macro_end");
    return Script(lines);
}

TEST(MacroExpansion, CallBecomesBlockBetweenStartAndEndLines)
{
    CompileScript(Script({Definition("sum($d, $a, $b)", {"$d = $a + $b"}), "sum(x, 1, 2)", "y = 3"}));
    // Definition lines stay handled and listed at depth 0, the call gains M, and its block follows
    // it: listed but not handled, at depth 1, body lines numbered from l0 and the synthetic
    // start_macro and end_macro lines at l-1. The line after the block keeps its own number, l6,
    // and the infix "$d = $a + $b" parses as add.
    EXPECT_EQ(AllLineSummaries(), (Lines{
                                      "HL- d0 l0 !macro_def => !macro_def 0",
                                      "HL- d0 l1 sum($d, $a, $b) => sum $d,$a,$b",
                                      "HL- d0 l2 !macro_begin => !macro_begin 0",
                                      "HL- d0 l3 $d = $a + $b => add $d,$a,$b",
                                      "HL- d0 l4 !macro_end => !macro_end 0",
                                      "HLM d0 l5 sum(x, 1, 2) => sum x,1,2",
                                      "-L- d1 l-1 start_macro(0) => start_macro 0",
                                      "-L- d1 l0 x = 1 + 2 => add x,1,2",
                                      "-L- d1 l-1 end_macro(0) => end_macro 0",
                                      "-L- d0 l6 y = 3 => load y,3",
                                  }));
    // A block line's file is a trail: "    ->" and the source name, then one "Called Macro" entry
    // per macro level, each ending in a line feed; synthetic lines name "SYSTEM" instead.
    EXPECT_EQ(LineWithText("x = 1 + 2").file, "    ->" + gSourceName + "\n    -> Called Macro 'sum'\n");
    for (const char* synthetic : {"start_macro(0)", "end_macro(0)"}) EXPECT_EQ(LineWithText(synthetic).file, "SYSTEM");
}

// LineSummariesFrom runs to the last line of the compilation, so `expected` must list every line
// after the call, as the case whose definition follows its call does.
struct cExpansionCase {
    const char* what;
    std::string script;
    std::string firstText;  // the block is compared from this line on
    Lines expected;
};

// Lets googletest print the label for a failing case rather than the whole structure.
void PrintTo(const cExpansionCase& c, std::ostream* os)
{
    *os << c.what;
}

class MacroExpansionBlock : public ::testing::TestWithParam<cExpansionCase> {};

// In "$a before $ab", replacing "$a" first turns "$ab" into "pb" and also reaches the comment;
// with the formal "0", the "0" inside "10" becomes "7", giving "x = 17"; a formal brought in by an
// argument ("$b") takes a later formal's value even inside quotes, while the argument "x$a" is not
// searched for "$a" again.
TEST_P(MacroExpansionBlock, HoldsTheExpectedLines)
{
    // In the "!define" case the argument reaches the block already as "5", while "K" in the body
    // text stays as written and becomes 5 only in the parsed statement; the stored definition line
    // keeps both "$a" and "K".
    CompileScript(GetParam().script);
    // With b defined before a, in_b lands at depth 3 while in_a sits at depth 2; the recursive
    // call at depth 7 stays a plain listed line with no M and no block; and cz's block lands at
    // depth 3, one pass after cx's, while the cx line keeps its single block.
    EXPECT_EQ(LineSummariesFrom(GetParam().firstText), GetParam().expected);
}

// Formals are replaced in order, wherever they stand, and the text brought in
// by one argument is open to the formals after it.
INSTANTIATE_TEST_SUITE_P(
    Formals, MacroExpansionBlock,
    ::testing::Values(
        cExpansionCase{"$a before $ab", Script({Definition("m($a, $ab)", {"out($ab, $a) // $a"}), "m(p, q)"}),
                       "m(p, q)",
                       {"HLM d0 l5 m(p, q) => m p,q", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 out(pb, p) // p => out pb,p", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"$ab before $a", Script({Definition("m($ab, $a)", {"out($ab, $a)"}), "m(p, q)"}),
                       "m(p, q)",
                       {"HLM d0 l5 m(p, q) => m p,q", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 out(p, q) => out p,q", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"an argument naming a later formal",
                       Script({Definition("m($a, $b)", {"f($a, '$b')"}), "m($b, z)"}),
                       "m($b, z)",
                       {"HLM d0 l5 m($b, z) => m $b,z", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 f(z, 'z') => f z,'z'", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"an argument holding its own formal is not searched again",
                       Script({Definition("m($a)", {"f($a)"}), "m(x$a)"}), "m(x$a)",
                       {"HLM d0 l5 m(x$a) => m x$a", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 f(x$a) => f x$a", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"destination formal", Script({Definition("$d = m($x)", {"$d = $x * 2"}), "r = m(q)"}),
                       "r = m(q)",
                       {"HLM d0 l5 r = m(q) => m r,q", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 r = q * 2 => multiply r,q,2", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"bare call of a macro without formals", Script({Definition("name()", {"x = 10"}), "name"}),
                       "name",
                       {"HLM d0 l5 name => name 0", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 x = 10 => load x,10", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"the formal \"0\" takes the argument", Script({Definition("name", {"x = 10"}), "name(7)"}),
                       "name(7)",
                       {"HLM d0 l5 name(7) => name 7", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 x = 17 => load x,17", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"call before the definition, with defines in the statement only",
                       Script({"!define(K, 5)", "m(K)", Definition("m($a)", {"x = $a + K"})}), "m(K)",
                       {"HLM d0 l1 m(K) => m 5", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 x = 5 + K => add x,5,5", "-L- d1 l-1 end_macro(0) => end_macro 0",
                        "HL- d0 l2 !macro_def => !macro_def 0", "HL- d0 l3 m($a) => m $a",
                        "HL- d0 l4 !macro_begin => !macro_begin 0", "HL- d0 l5 x = $a + K => add x,$a,K",
                        "HL- d0 l6 !macro_end => !macro_end 0"}}));

// Lines inserted in pass p have depth p; the line after an instantiated call
// meets only the macros defined after the called one in the same pass.
INSTANTIATE_TEST_SUITE_P(
    Nesting, MacroExpansionBlock,
    ::testing::Values(
        cExpansionCase{"b defined after a: same pass",
                       Script({Definition("top", {"a(1)", "b(2)"}), Definition("a($x)", {"in_a($x)"}),
                               Definition("b($x)", {"in_b($x)"}), "top(0)"}),
                       "top(0)",
                       {"HLM d0 l16 top(0) => top 0", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "HLM d1 l0 a(1) => a 1", "-L- d2 l0 in_a(1) => in_a 1", "HLM d1 l1 b(2) => b 2",
                        "-L- d2 l0 in_b(2) => in_b 2", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"b defined before a: next pass",
                       Script({Definition("top", {"a(1)", "b(2)"}), Definition("b($x)", {"in_b($x)"}),
                               Definition("a($x)", {"in_a($x)"}), "top(0)"}),
                       "top(0)",
                       {"HLM d0 l16 top(0) => top 0", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "HLM d1 l0 a(1) => a 1", "-L- d2 l0 in_a(1) => in_a 1", "HLM d1 l1 b(2) => b 2",
                        "-L- d3 l0 in_b(2) => in_b 2", "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"recursion stops after seven levels without a message",
                       Script({Definition("r($n)", {"step($n)", "r($n)"}), "r(1)"}), "r(1)",
                       {"HLM d0 l6 r(1) => r 1", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "-L- d1 l0 step(1) => step 1", "HLM d1 l1 r(1) => r 1", "-L- d2 l0 step(1) => step 1",
                        "HLM d2 l1 r(1) => r 1", "-L- d3 l0 step(1) => step 1", "HLM d3 l1 r(1) => r 1",
                        "-L- d4 l0 step(1) => step 1", "HLM d4 l1 r(1) => r 1", "-L- d5 l0 step(1) => step 1",
                        "HLM d5 l1 r(1) => r 1", "-L- d6 l0 step(1) => step 1", "HLM d6 l1 r(1) => r 1",
                        "-L- d7 l0 step(1) => step 1", "-L- d7 l1 r(1) => r 1",
                        "-L- d1 l-1 end_macro(0) => end_macro 0"}},
        cExpansionCase{"an instantiated call is never instantiated again",
                       Script({Definition("top", {"cx", "cy"}), Definition("cx", {"cz"}), Definition("cz", {"zz"}),
                               Definition("cy", {"yy"}), "top(0)"}),
                       "top(0)",
                       {"HLM d0 l21 top(0) => top 0", "-L- d1 l-1 start_macro(0) => start_macro 0",
                        "HLM d1 l0 cx => cx 0", "HLM d2 l0 cz => cz 0", "-L- d3 l0 zz => zz 0",
                        "HLM d1 l1 cy => cy 0", "-L- d2 l0 yy => yy 0",
                        "-L- d1 l-1 end_macro(0) => end_macro 0"}}));

// Every instantiation appends to the trail of its top-level call, and a line
// takes the whole trail of the moment it is emitted.
TEST(MacroExpansion, CallTrailGrowsWithEveryInstantiationOfTheBlock)
{
    // Outer is called twice so the second block can show that its trail starts over from its own
    // top-level call.
    CompileScript(Script({Definition("outer", {"inner(1)", "inner(2)", "done"}), Definition("inner($x)", {"in($x)"}),
                          "outer", "outer"}));
    const std::string main = "    ->" + gSourceName + "\n";
    const std::string outer = "    -> Called Macro 'outer'\n";
    const std::string inner = "    -> Called Macro 'inner'\n";

    std::vector<std::string> files;
    // Keeps only block lines that are neither calls nor synthetic, each paired with its full file
    // trail.
    for (const cSourceLine& line : gSourceLines)
        if (line.depth > 0 && !line.macroCall && line.file != "SYSTEM") files.push_back(line.text + " @ " + line.file.str());
    // Each instantiation of inner appends one more entry, so in(2), emitted after the second,
    // carries inner twice, while done, emitted when outer was instantiated, carries outer alone.
    const Lines blockFiles{"in(1) @ " + main + outer + inner, "in(2) @ " + main + outer + inner + inner,
                           "done @ " + main + outer};
    Lines expected = blockFiles;
    // The second call of outer repeats the same three trails.
    expected.insert(expected.end(), blockFiles.begin(), blockFiles.end());
    EXPECT_EQ(files, expected);
}

// One generated name per ":" name and instantiated call, numbered in the
// order met: dropped lines and "!if" lines draw numbers too.
TEST(MacroExpansion, MacroLocalNamesAreNumberedPerInstantiation)
{
    // For loc(1) the numbers run t 0, skip 1, dropped 2, u 3, go 4, w 5, in the order these names
    // first appear in the body.
    CompileScript(Script({Definition("loc($a)", {":t = $a", "!if($a, EQUALS, :skip)", ":dropped = 1", "!endif",
                                                 ":t = :t + :u", ":go(::w, :t)"}),
                          "loc(1)", "loc(:skip)"}));
    Lines statements;
    for (const cSourceLine& line : gSourceLines)
        if (line.depth == 1 && line.file != "SYSTEM") statements.push_back(StatementText(line.statement));
    // The second call passes ":skip", numbered 7 in its turn; both sides of the "!if" then read
    // skip_7^, so "dropped" is kept with 8, and "::w" becomes "w_11^" as it became "w_5^" before.
    // The "!if" and "!endif" lines leave no statement at depth 1.
    EXPECT_EQ(statements, (Lines{"load t_0^,1", "add t_0^,t_0^,u_3^", "go_4^ w_5^,t_0^",
                                 "load t_6^,skip_7^", "load dropped_8^,1", "add t_6^,t_6^,u_9^",
                                 "go_10^ w_11^,t_6^"}));
    // Twelve names, six per call, leave the counter at 12.
    EXPECT_EQ(gMacroLabelCounter, 12);
    EXPECT_EQ(LineWithText(":t = 1").statement.args[0], "t_0^") << "the text keeps the name as written";
}

// A call written in an include file is not listed; its block is.
TEST(MacroExpansion, CallFromIncludeFileListsOnlyItsBlock)
{
    const std::string fixtures = OLVEN_MACRO_FIXTURES;
    GatherAndExpand(fixtures + "/include_call.ovs", 5, fixtures + "/");
    Lines block = LineSummariesFrom("twice(v)");
    // Keeps the call, its three block lines and the two lines after; a shorter result is padded
    // with empty strings, so it fails the comparison instead of reading past the end.
    block.resize(6);
    // The call line is handled but not listed, while its block lines are listed.
    EXPECT_EQ(block, (Lines{
                         "H-M d0 l1 twice(v) => twice v",
                         "-L- d1 l-1 start_macro(0) => start_macro 0",
                         "-L- d1 l0 v = v + v => add v,v,v",
                         "-L- d1 l-1 end_macro(0) => end_macro 0",
                         "H-- d0 l2  =>  0",
                         "-L- d0 l1 after => after 0",
                     }));
    // The trail starts at the include file's path under the fixture folder rather than at the main
    // file.
    EXPECT_EQ(LineWithText("v = v + v").file,
              "    ->" + fixtures + "/include/calls.ovs\n    -> Called Macro 'twice'\n");
}

} // namespace
