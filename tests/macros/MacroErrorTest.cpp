// Every defect of a definition or a call stops the compilation with exit
// status 255 and names the line it was found on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MacroTestSupport.h"

namespace {

std::string EscapeForRegex(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (std::string(".[]{}()\\*+?|^$").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// One parameterized case: a label, the script lines, the message expected after "ERROR: ", and the
// end of the location line.
struct cErrorCase {
    const char* what;
    std::vector<std::string> script;
    const char* message;
    // What the location line shows after the folder of the script, up to and
    // including the line number.
    const char* locationTail;
};

// googletest finds this overload by argument lookup and prints only the label for a failing case,
// instead of scripts that run to 33 arguments.
void PrintTo(const cErrorCase& c, std::ostream* os)
{
    *os << c.what;
}

class MacroError : public ::testing::TestWithParam<cErrorCase> {};

// EXPECT_EXIT runs the compilation in a child process, so one case stopping with 255 does not end
// the remaining cases.
TEST_P(MacroError, StopsWithMessageAtTheLine)
{
    const cErrorCase& c = GetParam();
    // The wildcard "[^\n]*" is left unescaped to skip the temporary folder's path; a tail holding
    // "\n" carries the match across the call-trail lines.
    const std::string expected = EscapeForRegex(std::string("ERROR: ") + c.message + "\n    ->Source Location: ") +
                                 "[^\n]*" + EscapeForRegex(c.locationTail);
    // The folder exists before the child starts and is removed by this destructor after
    // EXPECT_EXIT, since the child never returns.
    const cScriptFolder folder;
    EXPECT_EXIT(CompileScriptReportingToStderr(folder, Script(c.script)), ::testing::ExitedWithCode(255),
                ::testing::ContainsRegex(expected));
}

// Builds "$f0x,$f1x,..." with no spaces; the "x" suffix keeps every formal from being a prefix of
// a later one.
std::string ManyFormals(int count)
{
    std::string formals;
    for (int i = 0; i < count; ++i) formals += (i ? ",$f" : "$f") + std::to_string(i) + "x";
    return formals;
}

// Builds "0,1,...,count-1" as the argument text of a call.
std::string ManyArguments(int count)
{
    std::string arguments;
    for (int i = 0; i < count; ++i) arguments += (i ? "," : "") + std::to_string(i);
    return arguments;
}

// Locations here are one-based script lines: an unterminated definition is reported at its
// "!macro_def" line, a missing "!macro_begin" at the line standing in its place, and a repeated
// name at the second signature even when its formals differ.
INSTANTIATE_TEST_SUITE_P(
    Definitions, MacroError,
    ::testing::Values(
        cErrorCase{"second name", {"!macro_def", "a,b($x)", "!macro_begin", "!macro_end"},
                   "The macro definition is malformed.", "main.ovs (line 2)"},
        cErrorCase{"empty token between delimiters", {"!macro_def", "m($x,,$y)", "!macro_begin", "!macro_end"},
                   "The macro definition is malformed.", "main.ovs (line 2)"},
        cErrorCase{"same name twice",
                   {"!macro_def", "m", "!macro_begin", "!macro_end", "!macro_def", "m($a)", "!macro_begin",
                    "!macro_end"},
                   "This macro has already been defined.", "main.ovs (line 6)"},
        cErrorCase{"no !macro_begin after the signature", {"!macro_def", "m", "body", "!macro_end"},
                   "Macro definition is malformed", "main.ovs (line 3)"},
        cErrorCase{"!macro_def on the last line", {"x = 1", "!macro_def"},
                   "The macro definition has no '!macro_end' before the end of the source.", "main.ovs (line 2)"},
        cErrorCase{"signature on the last line", {"!macro_def", "m"},
                   "The macro definition has no '!macro_end' before the end of the source.", "main.ovs (line 1)"},
        cErrorCase{"body runs to the end", {"!macro_def", "m", "!macro_begin", "a", "b"},
                   "The macro definition has no '!macro_end' before the end of the source.", "main.ovs (line 1)"},
        cErrorCase{"33 formals", {"!macro_def", "m(" + ManyFormals(33) + ")", "!macro_begin", "!macro_end"},
                   "The macro definition has more than 32 parameters.", "main.ovs (line 2)"},
        cErrorCase{"reserved name", {"!macro_def", "end_macro($x)", "!macro_begin", "!macro_end"},
                   "The macro name 'end_macro' is reserved.", "main.ovs (line 2)"}));

INSTANTIATE_TEST_SUITE_P(
    Calls, MacroError,
    ::testing::Values(
        cErrorCase{"too few arguments at top level", {"!macro_def", "m($a, $b)", "!macro_begin", "!macro_end", "m(1)"},
                   "Macro call has incorrect number of arguments.", "main.ovs (line 5)"},
        cErrorCase{"an argument for a macro without formals", {"!macro_def", "m", "!macro_begin", "!macro_end",
                                                               "m(1, 2)"},
                   "Macro call has incorrect number of arguments.", "main.ovs (line 5)"},
        cErrorCase{"too many arguments inside an expansion",
                   {"!macro_def", "outer", "!macro_begin", "ok", "inner(1, 2)", "!macro_end", "!macro_def",
                    "inner($a)", "!macro_begin", "!macro_end", "outer"},
                   "Macro call has incorrect number of arguments.",
                   "main.ovs\n    -> Called Macro 'outer'\n (line 2)"},
        cErrorCase{"33 arguments for 32 formals at top level",
                   {"!macro_def", "wide(" + ManyFormals(32) + ")", "!macro_begin", "!macro_end",
                    "wide(" + ManyArguments(33) + ")"},
                   "Too many arguments: a statement holds at most 32 (the destination included).",
                   "main.ovs (line 5)"},
        cErrorCase{"33 arguments in a body line",
                   {"!macro_def", "spread($x)", "!macro_begin", "f(" + ManyArguments(32) + ", $x)", "!macro_end",
                    "spread(q)"},
                   "Too many arguments: a statement holds at most 32 (the destination included).",
                   "main.ovs\n    -> Called Macro 'spread'\n (line 1)"},
        cErrorCase{"33 arguments for 32 formals inside an expansion",
                   {"!macro_def", "wide(" + ManyFormals(32) + ")", "!macro_begin", "!macro_end", "!macro_def",
                    "outer", "!macro_begin", "wide(" + ManyArguments(33) + ")", "!macro_end", "outer"},
                   "Too many arguments: a statement holds at most 32 (the destination included).",
                   "main.ovs\n    -> Called Macro 'outer'\n (line 1)"},
        // Ten calls of itself per level grow the block tenfold on each of the
        // seven passes; the compiler stops instead of taking all memory.
        cErrorCase{"a macro that calls itself ten times",
                   {"!macro_def", "grow($x)", "!macro_begin", "grow($x)", "grow($x)", "grow($x)", "grow($x)",
                    "grow($x)", "grow($x)", "grow($x)", "grow($x)", "grow($x)", "grow($x)", "!macro_end",
                    "grow(1)"},
                   "Too much text: the expansion of macro 'grow' would take the text and lines the compilation "
                   "holds past 256 MiB.",
                   "main.ovs (line 15)"}));

} // namespace
