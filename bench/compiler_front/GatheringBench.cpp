// Phase 1 must grow linearly with the script, however many defines it
// declares and however many includes it holds. Each size is measured against
// a baseline of as many plain lines in the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <string>

#include "Records.h"
#include "SourceGathering.h"
#include "TempDir.h"

namespace {

enum class cShape { Plain, Defines, Includes };

// Scripts written once and reused by every iteration.
class cScriptFolder {
public:
    cScriptFolder() { part_ = folder_.Write("part.ovs", "p0 = p0 + 1\np1 = p1 * 2\n"); }

    // Every shape has `lines` lines once gathered.
    const std::string& Get(int lines, cShape shape)
    {
        const std::string key = std::to_string(lines) + "-" + std::to_string(static_cast<int>(shape));
        auto found = paths_.find(key);
        if (found != paths_.end()) return found->second;

        std::string script;
        const int defines = shape == cShape::Defines ? lines / 10 : 0;
        for (int i = 0; i < defines / 2; ++i)
            script += "!define(D" + std::to_string(i) + ", E" + std::to_string(i) + ")\n!define(E" +
                      std::to_string(i) + ", " + std::to_string(i) + ")\n";
        for (int i = defines / 2 * 2; i < lines;) {
            if (shape == cShape::Includes && i % 6 == 0) {
                script += "!include('" + part_ + "')\n";
                i += 4;  // the line itself, the two lines of the file and its empty last line
            } else {
                const std::string word = shape == cShape::Defines ? "D" + std::to_string(i % (defines / 2)) : "v";
                script += "x = " + word + " + " + std::to_string(i) + "\n";
                ++i;
            }
        }
        return paths_[key] = folder_.Write(key + ".ovs", script);
    }

private:
    cTempDir folder_;
    std::string part_;
    std::map<std::string, std::string> paths_;
};

cScriptFolder& Scripts()
{
    static cScriptFolder scripts;
    return scripts;
}

// Each line record is over a kilobyte, and fresh pages are slow to come by
// on a virtual machine: keeping what one iteration freed for the next one
// times the gathering, not the kernel.
void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

void Gather(benchmark::State& state, cShape shape)
{
    KeepFreedMemory();
    const int lines = static_cast<int>(state.range(0));
    const std::string& path = Scripts().Get(lines, shape);
    // One untimed round first, so that a size run only once is not timed
    // on memory the process has yet to touch.
    ResetCompilerState();
    gSourceName = path;
    GatherSources();
    for (auto _ : state) {
        ResetCompilerState();
        gSourceName = path;
        GatherSources();
        benchmark::DoNotOptimize(gSourceLines.size());
    }
    state.counters["gathered_lines"] = static_cast<double>(gSourceLines.size());
    state.SetComplexityN(lines);
}

void BM_PlainLines(benchmark::State& state)
{
    Gather(state, cShape::Plain);
}

// A tenth of the script declares defines, each a chain of two, and every
// later line uses one of them.
void BM_DefineChains(benchmark::State& state)
{
    Gather(state, cShape::Defines);
}

// One include every few lines, side by side.
void BM_ManyIncludes(benchmark::State& state)
{
    Gather(state, cShape::Includes);
}

#define OLVEN_SCRIPT_SIZES(bench) \
    bench->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

OLVEN_SCRIPT_SIZES(BENCHMARK(BM_PlainLines));
OLVEN_SCRIPT_SIZES(BENCHMARK(BM_DefineChains));
OLVEN_SCRIPT_SIZES(BENCHMARK(BM_ManyIncludes));

} // namespace
