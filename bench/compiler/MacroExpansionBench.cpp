// Gathering and macro expansion must grow linearly with the script. Each size
// is measured twice in the same run: a script where every eighth line calls a
// macro that nests two more levels, and a baseline of as many plain lines.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Macros.h"
#include "Records.h"
#include "SourceGathering.h"

namespace {

const char* const kMacroDefinitions =
    "!macro_def\n"
    "leaf($d, $a)\n"
    "!macro_begin\n"
    "$d = $a * 2\n"
    ":t = $d + 1 // local name\n"
    "!macro_end\n"
    "!macro_def\n"
    "mid($d, $a)\n"
    "!macro_begin\n"
    "leaf($d, $a)\n"
    "!if($a, EQUALS, r0)\n"
    "$d = $d - 1\n"
    "!endif\n"
    "!macro_end\n"
    "!macro_def\n"
    "outer($d, $a, $b)\n"
    "!macro_begin\n"
    "mid($d, $a)\n"
    "$d = $d + $b\n"
    "mid($d, $b)\n"
    "!macro_end\n";

constexpr int kDefinitionLines = 21;
constexpr int kCallEvery = 8;

class cScriptFiles {
public:
    cScriptFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "olven-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
    }
    ~cScriptFiles()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A script of `lines` lines, written once and reused by every iteration.
    const std::string& Get(int lines, bool withMacros)
    {
        const std::string key = std::to_string(lines) + (withMacros ? "-macros" : "-plain");
        auto found = paths_.find(key);
        if (found != paths_.end()) return found->second;

        const std::string path = folder_ + "/" + key + ".ovs";
        std::ofstream out(path, std::ios::binary);
        int written = 0;
        if (withMacros) {
            out << kMacroDefinitions;
            written = kDefinitionLines;
        }
        for (int i = written; i < lines; ++i) {
            const std::string variable = "v" + std::to_string(i % 50);
            if (withMacros && i % kCallEvery == 0)
                out << "outer(" << variable << ", r" << i % 7 << ", " << i << ")\n";
            else
                out << variable << " = " << variable << " + " << i << "\n";
        }
        return paths_[key] = path;
    }

private:
    std::string folder_;
    std::map<std::string, std::string> paths_;
};

cScriptFiles& Scripts()
{
    static cScriptFiles scripts;
    return scripts;
}

// The heap keeps what a compilation freed, so that every iteration reuses the
// same memory instead of timing the kernel handing fresh pages over.
void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

void GatherAndExpand(benchmark::State& state, bool withMacros)
{
    KeepFreedMemory();
    const int lines = static_cast<int>(state.range(0));
    const std::string& path = Scripts().Get(lines, withMacros);
    double expansionSeconds = 0;
    for (auto _ : state) {
        ResetCompilerState();
        gSourceName = path;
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
    state.counters["macro_label_counter"] = gMacroLabelCounter;
    state.SetComplexityN(lines);
}

void BM_PlainLines(benchmark::State& state)
{
    GatherAndExpand(state, false);
}

void BM_MacroCalls(benchmark::State& state)
{
    GatherAndExpand(state, true);
}

#define OLVEN_SCRIPT_SIZES(bench) \
    bench->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Complexity(benchmark::oN)

OLVEN_SCRIPT_SIZES(BENCHMARK(BM_PlainLines));
OLVEN_SCRIPT_SIZES(BENCHMARK(BM_MacroCalls));

} // namespace
