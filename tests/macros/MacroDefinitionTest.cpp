// Reading definitions into gMacros: signatures, bodies, the module index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "Records.h"

namespace {

// Copies the first `count` entries of the signature's argument array into strings, so a case can
// compare the formals as one vector.
std::vector<std::string> Formals(const cMacro& macro)
{
    const cStatement& s = macro.signature;
    std::vector<std::string> formals;
    for (int i = 0; i < s.count; ++i) formals.emplace_back(s.args[static_cast<size_t>(i)]);
    return formals;
}

// Wraps one signature line in the smallest complete definition, with one body line, so each case
// yields exactly one macro.
std::string DefinitionOf(const std::string& signatureLine)
{
    return Script({"!macro_def", signatureLine, "!macro_begin", "body", "!macro_end"});
}

struct cSignatureCase {
    const char* signatureLine;
    const char* name;
    std::vector<std::string> formals;
};

class MacroSignature : public ::testing::TestWithParam<cSignatureCase> {};

TEST_P(MacroSignature, GivesNameAndFormalsInOrder)
{
    CompileScript(DefinitionOf(GetParam().signatureLine));
    // ASSERT stops the case before gMacros[0] is read when the definition was rejected or produced
    // more than one macro.
    ASSERT_EQ(gMacros.size(), 1);
    EXPECT_EQ(gMacros[0].signature.name, GetParam().name);
    EXPECT_EQ(Formals(gMacros[0]), GetParam().formals);
}

// The cases fix the signature rules: a destination before "=" becomes the first formal, spaces in
// the name are dropped ("my mac" gives "mymac"), no or empty parentheses give the one formal "0",
// text after "//" is ignored even with parentheses in it, a lone formal gives the name "NULL", and
// "?" stays in the name.
INSTANTIATE_TEST_SUITE_P(
    Forms, MacroSignature,
    ::testing::Values(
        cSignatureCase{"sum($d, $a, $b)", "sum", {"$d", "$a", "$b"}},
        cSignatureCase{"$d = m($x)", "m", {"$d", "$x"}},
        cSignatureCase{"my mac($x)", "mymac", {"$x"}},
        cSignatureCase{"plain", "plain", {"0"}},
        cSignatureCase{"plain()", "plain", {"0"}},
        cSignatureCase{"  noted($x) // a comment, with ($y)", "noted", {"$x"}},
        cSignatureCase{"$only", "NULL", {"$only"}},
        cSignatureCase{"pick?($x)", "pick?", {"$x"}}));

TEST(MacroDefinition, KeepsBodyTextAsGatheredAndMarksEveryLine)
{
    // The begin line still counts with leading spaces and a comment, and the body keeps each line
    // exactly: the tab, trailing comment, carriage return, empty line and an unevaluated "!if".
    CompileScript(Script({"x = 1", "!macro_def", "m($a)", "  !macro_begin // starts", "\tload($a, 1) // kept\r",
                          "", "!if($a, EQUALS, 1)", "!macro_end", "y = 2"}));
    ASSERT_EQ(gMacros.size(), 1);
    const cMacro& macro = gMacros[0];
    EXPECT_EQ(macro.body, (std::vector<std::string>{"\tload($a, 1) // kept\r", "", "!if($a, EQUALS, 1)"}));
    EXPECT_EQ(macro.file, gSourceName);

    std::vector<bool> directive;
    for (const cSourceLine& line : gSourceLines) directive.push_back(line.handled && line.directive);
    EXPECT_EQ(directive, (std::vector<bool>{false, true, true, true, true, true, true, true, false}));
    EXPECT_EQ(StatementText(LineWithText("!macro_end").statement), "!macro_end 0");
    EXPECT_EQ(StatementText(LineWithText("m($a)").statement), "m $a");
}

TEST(MacroDefinition, EmptyBodyAndThirtyTwoFormals)
{
    std::string formals;
    std::string arguments;
    std::string argumentList;
    // Builds "$p0x" to "$p31x" as formals, "0, 1, ..." as call text and "0,1,..." as the parsed
    // form; the trailing "x" keeps one formal from being the start of another, as "$p1" would be
    // of "$p10".
    for (int i = 0; i < kMaxStatementArgs; ++i) {
        formals += (i ? ", $p" : "$p") + std::to_string(i) + "x";
        arguments += (i ? ", " : "") + std::to_string(i);
        argumentList += (i ? "," : "") + std::to_string(i);
    }
    CompileScript(Script({"!macro_def", "empty", "!macro_begin", "!macro_end", "!macro_def", "wide(" + formals + ")",
                          "!macro_begin", "f($p0x, $p31x)", "!macro_end", "empty(0)", "wide(" + arguments + ")"}));
    ASSERT_EQ(gMacros.size(), 2);
    EXPECT_TRUE(gMacros[0].body.empty());
    EXPECT_EQ(gMacros[1].signature.count, kMaxStatementArgs);
    // An empty body still gets its start_macro and end_macro lines; "l" is the zero-based script
    // line, so "empty(0)", the tenth line, shows l9, while block lines count from l0 and synthetic
    // ones show l-1.
    EXPECT_EQ(LineSummariesFrom("empty(0)"), (std::vector<std::string>{
                                              "HLM d0 l9 empty(0) => empty 0",
                                              "-L- d1 l-1 start_macro(0) => start_macro 0",
                                              "-L- d1 l-1 end_macro(0) => end_macro 0",
                                              "HLM d0 l10 wide(" + arguments + ") => wide " + argumentList,
                                              "-L- d1 l-1 start_macro(0) => start_macro 0",
                                              "-L- d1 l0 f(0, 31) => f 0,31",
                                              "-L- d1 l-1 end_macro(0) => end_macro 0",
                                          }));
}

// "?" takes the module index of the moment the body is read: -1 before the
// first import, then the index of the latest one; the signature keeps it.
TEST(MacroDefinition, QuestionMarkTakesTheModuleIndexOfTheDefinition)
{
    // The fixture folder comes from the build as OLVEN_MACRO_FIXTURES and, with a trailing "/",
    // also serves as the program directory.
    const std::string fixtures = OLVEN_MACRO_FIXTURES;
    GatherAndExpand(fixtures + "/imports.ovs", 5, fixtures + "/");
    ASSERT_EQ(gMacros.size(), 3);
    EXPECT_EQ(gMacros[0].body, (std::vector<std::string>{"mod(-1)"}));
    EXPECT_EQ(gMacros[1].body, (std::vector<std::string>{"mod(0, '0') // module 0"}));
    EXPECT_EQ(gMacros[2].signature.name, "late?");
    EXPECT_EQ(gMacros[2].body, (std::vector<std::string>{"mod(1, $x)"}));
    EXPECT_EQ(gModuleIndex, 1);

    EXPECT_EQ(StatementText(LineWithText("mod(-1)").statement), "mod -1");
    EXPECT_EQ(StatementText(LineWithText("mod(1, q)").statement), "mod 1,q");
}

} // namespace
