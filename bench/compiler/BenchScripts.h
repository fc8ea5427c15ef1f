// Scripts of a given length for the compiler benchmarks, written once into a
// private folder, and the helpers that keep the measurements about the
// compiler rather than the system.
#ifndef OLVEN_BENCH_COMPILER_SCRIPTS_H
#define OLVEN_BENCH_COMPILER_SCRIPTS_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>

enum class ScriptKind { PlainLines, MacroCalls };

class cBenchScripts {
public:
    cBenchScripts();
    ~cBenchScripts();
    cBenchScripts(const cBenchScripts&) = delete;
    cBenchScripts& operator=(const cBenchScripts&) = delete;

    // A script of `lines` lines that includes the reference core's file.
    // MacroCalls: every eighth line calls a macro that nests two more levels;
    // PlainLines: as many ordinary statements.
    const std::string& Path(int lines, ScriptKind kind);

    // The private folder, for scripts that other benchmarks write.
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::map<std::string, std::string> paths_;
};

cBenchScripts& BenchScripts();

// Fresh compiler state for the script, with includes found in the runnable tree.
void StartCompilation(const std::string& script);

// The heap keeps what a compilation freed, so that every iteration reuses the
// same memory instead of timing the kernel handing fresh pages over.
void KeepFreedMemory();

// Standard output goes nowhere while it lives: the compiler's progress lines
// must not mix with the benchmark's table.
class cSilencedStdout {
public:
    cSilencedStdout();
    ~cSilencedStdout();
    cSilencedStdout(const cSilencedStdout&) = delete;
    cSilencedStdout& operator=(const cSilencedStdout&) = delete;

private:
    int saved_;
};

// 25k, 50k, 100k and 200k lines, so that each size doubles the one before.
void ScriptSizes(benchmark::internal::Benchmark* benchmark);

#endif
