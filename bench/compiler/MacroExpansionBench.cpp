// Gathering and macro expansion (phases 1 and 2) must grow linearly with the
// script. Each size is measured with macro calls and, as the baseline in the
// same run, with as many plain lines.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchScripts.h"
#include "Macros.h"
#include "Records.h"
#include "SourceGathering.h"

namespace {

void GatherAndExpand(benchmark::State& state, ScriptKind kind)
{
    KeepFreedMemory();
    const int lines = static_cast<int>(state.range(0));
    const std::string& script = BenchScripts().Path(lines, kind);
    // One untimed run first: the heap then holds all the memory a run needs.
    StartCompilation(script);
    GatherSources();
    ExpandMacros();

    double expansionSeconds = 0;
    for (auto _ : state) {
        StartCompilation(script);
        GatherSources();
        const auto expansionStart = std::chrono::steady_clock::now();
        ExpandMacros();
        expansionSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - expansionStart).count();
        benchmark::DoNotOptimize(gSourceLines.size());
    }
    // Phase 2 alone, in milliseconds per iteration.
    state.counters["expansion_ms"] =
        benchmark::Counter(expansionSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["resulting_lines"] = static_cast<double>(gSourceLines.size());
    state.counters["macro_local_names"] = gMacroLabelCounter;
    state.SetComplexityN(lines);
}

void BM_GatherExpandPlainLines(benchmark::State& state)
{
    GatherAndExpand(state, ScriptKind::PlainLines);
}

void BM_GatherExpandMacroCalls(benchmark::State& state)
{
    GatherAndExpand(state, ScriptKind::MacroCalls);
}

BENCHMARK(BM_GatherExpandPlainLines)->Apply(ScriptSizes);
BENCHMARK(BM_GatherExpandMacroCalls)->Apply(ScriptSizes);

} // namespace
