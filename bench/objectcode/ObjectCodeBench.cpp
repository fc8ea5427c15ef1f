// Object-code compilation and the description text must grow linearly with
// the script. Each size is measured beside a baseline of one plain walk that
// numbers the same lines.
#include <benchmark/benchmark.h>

#include <string>

#include "DescriptionText.h"
#include "ObjectCode.h"
#include "Parser.h"
#include "Records.h"
#include "SourceGathering.h"

namespace {

// The first 50 lines set v0 to v49, and each later line works on v(i % 50), so every body line
// uses a variable that was already set.
constexpr int kVariables = 50;

// A line whose text starts with '#' is marked as a label, and a line counts as handled when its
// parsed statement has no name.
cSourceLine Line(const std::string& text, int number)
{
    cSourceLine line;
    line.text = text;
    line.file = "bench.ovs";
    line.line = number;
    line.listed = true;
    line.label = !text.empty() && text[0] == '#';
    line.statement = ParseStatement(text);
    line.handled = line.statement.name.empty();
    return line;
}

// As phase 2 leaves it: variables set up first, then arithmetic with a
// label, a jump back to it and string literals sprinkled in.
SourceLineList Script(int lines)
{
    SourceLineList script;
    for (int i = 0; i < kVariables; ++i) script.push_back(Line("v" + std::to_string(i) + " = 0", i));
    // Body lines cycle with a period of 100. For example, i = 50 gives body 0, the label "#l0".
    // Body 50 gives "jump(#l0)". Body 5 gives "print('text 5')". i = 57 gives body 7, "v7 = v7 +
    // 7".
    for (int i = kVariables; i < lines; ++i) {
        const int body = i - kVariables;
        const std::string variable = "v" + std::to_string(i % kVariables);
        std::string text;
        if (body % 100 == 0)
            text = "#l" + std::to_string(body);
        else if (body % 100 == 50)
            text = "jump(#l" + std::to_string(body - 50) + ")";
        else if (body % 10 == 5)
            text = "print('text " + std::to_string(body) + "')";
        else
            text = variable + " = " + variable + " + " + std::to_string(body);
        script.push_back(Line(text, i));
    }
    return script;
}

// Compilation reads the globals gSourceLines and gValidityRules, so they are rebuilt from the same
// script before each measured compile. The one rule added is for "add", with the pattern v, v, n.
void FreshState(const SourceLineList& script)
{
    ResetCompilerState();
    gSourceLines = script;
    cValidityRule rule;
    rule.function = "add";
    rule.pattern[0] = rule.pattern[1] = 'v';
    rule.pattern[2] = 'n';
    gValidityRules.push_back(rule);
}

void BM_NumberLinesBaseline(benchmark::State& state)
{
    FreshState(Script(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // Runs again and again on the same globals. DoNotOptimize on the last line's address keeps
        // the numbering from being dropped as unused.
        NumberLines();
        benchmark::DoNotOptimize(gSourceLines.back().address);
    }
    state.SetComplexityN(state.range(0));
}

void BM_CompileObjectCode(benchmark::State& state)
{
    const SourceLineList script = Script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Rebuilding the globals and a new cObjectCode is left out of the measured time.
        state.PauseTiming();
        FreshState(script);
        cObjectCode code;
        state.ResumeTiming();
        PrepareObjectCode();
        CompileObjectCode(code);
        benchmark::DoNotOptimize(code.instructions.size());
    }
    state.SetComplexityN(state.range(0));
}

void BM_DescriptionText(benchmark::State& state)
{
    FreshState(Script(static_cast<int>(state.range(0))));
    // Compiles once before the loop, so only the text generation is timed.
    cObjectCode code;
    PrepareObjectCode();
    CompileObjectCode(code);
    for (auto _ : state) benchmark::DoNotOptimize(DescriptionText(code).size());
    state.SetComplexityN(state.range(0));
}

// Each size doubles the last, from 8000 to 64000 lines, and Complexity(oN) asks the library to fit
// a linear curve over these four.
#define OLVEN_SCRIPT_SIZES(bench) \
    bench->Arg(8000)->Arg(16000)->Arg(32000)->Arg(64000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

OLVEN_SCRIPT_SIZES(BENCHMARK(BM_NumberLinesBaseline));
OLVEN_SCRIPT_SIZES(BENCHMARK(BM_CompileObjectCode));
OLVEN_SCRIPT_SIZES(BENCHMARK(BM_DescriptionText));

} // namespace
