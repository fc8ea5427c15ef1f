// The whole compiler, from the script to the description file encoded by the
// reference core, on the same scripts as the expansion benchmark.
#include <benchmark/benchmark.h>

#include "BenchScripts.h"
#include "DescriptionWriter.h"
#include "Macros.h"
#include "ObjectCode.h"
#include "Records.h"
#include "SourceGathering.h"

namespace {

// Returns the number of instructions compiled.
size_t Compile(const std::string& script, const std::string& output)
{
    cSilencedStdout quiet;
    StartCompilation(script);
    GatherSources();
    ExpandMacros();
    cObjectCode objectCode;
    PrepareObjectCode();
    CompileObjectCode(objectCode);
    WriteSimulationDescription(output, objectCode);
    return objectCode.instructions.size();
}

void CompileWholeScript(benchmark::State& state, ScriptKind kind)
{
    KeepFreedMemory();
    const int lines = static_cast<int>(state.range(0));
    const std::string& script = BenchScripts().Path(lines, kind);
    const std::string output = OutputFileName(script);
    // One untimed run first: the heap then holds all the memory a run needs.
    size_t instructions = Compile(script, output);
    for (auto _ : state) instructions = Compile(script, output);
    state.counters["instructions"] = static_cast<double>(instructions);
    state.SetComplexityN(lines);
}

void BM_CompilePlainLines(benchmark::State& state)
{
    CompileWholeScript(state, ScriptKind::PlainLines);
}

void BM_CompileMacroCalls(benchmark::State& state)
{
    CompileWholeScript(state, ScriptKind::MacroCalls);
}

BENCHMARK(BM_CompilePlainLines)->Apply(ScriptSizes);
BENCHMARK(BM_CompileMacroCalls)->Apply(ScriptSizes);

} // namespace
