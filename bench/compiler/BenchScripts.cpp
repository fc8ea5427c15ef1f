/*
 * Writes the compiler benchmark scripts into a private temporary folder and caches each path by
 * length and kind, so that every size is written once per process; the folder and everything in it
 * are removed when the object is destroyed. BenchScripts hands out one process-wide instance. The
 * other helpers reset the compiler's globals for a script, keep freed heap memory in the process,
 * send standard output to /dev/null for one scope, and register the four script sizes.
 */
#include "BenchScripts.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Records.h"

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
    "!if($a, EQUALS, 0)\n"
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

// Must match the line count of kMacroDefinitions, so that a macro script has exactly `lines`
// lines.
constexpr int kMacroDefinitionLines = 21;
constexpr int kCallEvery = 8;
constexpr int kVariables = 50;

} // namespace

cBenchScripts::cBenchScripts()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "olven-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder's real name.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
}

cBenchScripts::~cBenchScripts()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

const std::string& cBenchScripts::Path(int lines, ScriptKind kind)
{
    const bool withMacros = kind == ScriptKind::MacroCalls;
    const std::string key = std::to_string(lines) + (withMacros ? "-macros" : "-plain");
    auto found = paths_.find(key);
    if (found != paths_.end()) return found->second;

    const std::string path = folder_ + "/" + key + ".ovs";
    std::ofstream out(path, std::ios::binary);
    out << "!include('refcore.ovs')\n";
    int written = 1;
    if (withMacros) {
        out << kMacroDefinitions;
        written += kMacroDefinitionLines;
    }
    // Starting at the number of lines already written keeps the total at `lines`. For example,
    // 25000 lines with macros gives 22 header lines plus 24978 loop lines, and i = 24 writes
    // outer(v24, 3, 24).
    for (int i = written; i < lines; ++i) {
        const std::string variable = "v" + std::to_string(i % kVariables);
        if (withMacros && i % kCallEvery == 0)
            out << "outer(" << variable << ", " << i % 7 << ", " << i << ")\n";
        else
            out << variable << " = " << variable << " + " << i << "\n";
    }
    // References to std::map elements stay valid when other keys are inserted later.
    return paths_[key] = path;
}

cBenchScripts& BenchScripts()
{
    static cBenchScripts scripts;
    return scripts;
}

void StartCompilation(const std::string& script)
{
    ResetCompilerState();
    gProgramDirectory = OLVEN_BIN_DIR "/";
    gSourceName = script;
}

void KeepFreedMemory()
{
    // With both thresholds at 1 GiB, allocations are served from the heap, and freed memory stays
    // in it.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

cSilencedStdout::cSilencedStdout()
{
    std::cout.flush();
    std::fflush(stdout);
    // The earlier flushes send buffered output to the real stdout before the redirect, and saved_
    // keeps that stdout for the destructor.
    saved_ = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    close(nowhere);
}

cSilencedStdout::~cSilencedStdout()
{
    // Flushing first sends what was printed while silenced to /dev/null, not to the restored
    // stdout.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
}

void ScriptSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000);
    benchmark->Unit(benchmark::kMillisecond)->MinTime(2.0)->Complexity(benchmark::oN);
}
