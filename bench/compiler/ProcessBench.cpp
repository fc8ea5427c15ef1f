// OlvenComp started as a process, as a user starts it, on an 80,000-call
// macro script and on 80,000 plain lines, against the C preprocessor started
// the same way on the equivalent script in the same run: function-like
// macros that expand to the same statements, a counter in place of the
// macro-local names. Each iteration runs both programs once, one right after
// the other, so that both meet the same load on a shared machine; the
// counters give the medians over the iterations of both times and of their
// ratio, and the peak memory of each process.
//
// Given OLVEN_BASELINE_COMPILER (another build's OlvenComp, say of the
// commit before a change), the 80,000-call script also runs under that
// compiler, alternating with this one, for the medians of both.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <vector>

#include "BenchScripts.h"

namespace {

constexpr int kCalls = 80000;
constexpr int kVariables = 50;

struct cProcessRun {
    double seconds = 0;
    double peakMegabytes = 0;
    bool succeeded = false;
};

// Runs the program with its output discarded; the peak resident memory is
// the child's own, read as it ends.
cProcessRun RunProcess(const std::vector<std::string>& args)
{
    cProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string Variable(int i)
{
    return "v" + std::to_string(i % kVariables);
}

// The same program twice: as an OLVEN script and as C preprocessor input.
struct cScriptPair {
    std::string olven;
    std::string cpp;
};

cScriptPair WriteMacroCallScripts(const std::string& folder)
{
    std::ofstream olven(folder + "/calls.ovs", std::ios::binary);
    std::ofstream cpp(folder + "/calls.c", std::ios::binary);
    olven << "!include('refcore.ovs')\n!macro_def\nleaf($d, $a)\n!macro_begin\n$d = $a * 2\n"
             ":t = $d + 1 // local name\n!macro_end\n";
    cpp << "#define JOIN2(a, b) a##b\n#define JOIN(a, b) JOIN2(a, b)\n"
           "#define leaf(d, a) d = a * 2 ; JOIN(t_, __COUNTER__) = d + 1\n";
    for (int i = 0; i < kVariables; ++i) {
        olven << Variable(i) << " = 0\n";
        cpp << Variable(i) << " = 0\n";
    }
    for (int i = 0; i < kCalls; ++i) {
        const std::string call = "leaf(" + Variable(i) + ", " + std::to_string(i) + ")\n";
        olven << call;
        cpp << call;
    }
    return {folder + "/calls.ovs", folder + "/calls.c"};
}

cScriptPair WritePlainScripts(const std::string& folder)
{
    std::ofstream olven(folder + "/plain.ovs", std::ios::binary);
    std::ofstream cpp(folder + "/plain.c", std::ios::binary);
    olven << "!include('refcore.ovs')\n";
    for (int i = 0; i < kVariables; ++i) olven << Variable(i) << " = 0\n";
    for (int i = 0; i < kCalls; ++i) {
        const std::string line = Variable(i) + " = " + Variable(i) + " + " + std::to_string(i) + "\n";
        olven << line;
        cpp << line;
    }
    return {folder + "/plain.ovs", folder + "/plain.c"};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// OlvenComp and then `other` once per iteration, so that both meet the same
// load; the medians of both times and of their ratio, and the last runs.
struct cAlternatingRuns {
    std::vector<double> olvenSeconds;
    std::vector<double> otherSeconds;
    std::vector<double> ratios;
    cProcessRun olven;
    cProcessRun other;
};

bool RunAlternating(benchmark::State& state, const std::vector<std::string>& olvenArgs,
                    const std::vector<std::string>& otherArgs, const char* otherFailed, cAlternatingRuns& runs)
{
    for (auto _ : state) {
        runs.olven = RunProcess(olvenArgs);
        runs.other = RunProcess(otherArgs);
        if (!runs.olven.succeeded || !runs.other.succeeded) {
            state.SkipWithError(runs.olven.succeeded ? otherFailed : "OlvenComp failed");
            return false;
        }
        state.SetIterationTime(runs.olven.seconds);
        runs.olvenSeconds.push_back(runs.olven.seconds);
        runs.otherSeconds.push_back(runs.other.seconds);
        runs.ratios.push_back(runs.olven.seconds / runs.other.seconds);
    }
    return true;
}

void CompareWithCpp(benchmark::State& state, const cScriptPair& scripts)
{
    cAlternatingRuns runs;
    if (!RunAlternating(state, {OLVEN_BIN_DIR "/OlvenComp", scripts.olven},
                        {"cpp", "-P", scripts.cpp, "-o", scripts.cpp + ".out"}, "cpp could not be run", runs))
        return;
    state.counters["olven_s"] = Median(runs.olvenSeconds);
    state.counters["cpp_s"] = Median(runs.otherSeconds);
    state.counters["ratio_to_cpp"] = Median(runs.ratios);
    state.counters["olven_peak_MB"] = runs.olven.peakMegabytes;
    state.counters["cpp_peak_MB"] = runs.other.peakMegabytes;
    state.counters["lines_per_s"] = kCalls / Median(runs.olvenSeconds);
}

void BM_ProcessMacroCalls(benchmark::State& state)
{
    cBenchScripts& folder = BenchScripts();
    CompareWithCpp(state, WriteMacroCallScripts(folder.Folder()));
}

void BM_ProcessPlainLines(benchmark::State& state)
{
    cBenchScripts& folder = BenchScripts();
    CompareWithCpp(state, WritePlainScripts(folder.Folder()));
}

void BM_ProcessMacroCallsAgainstBaseline(benchmark::State& state)
{
    const char* baseline = std::getenv("OLVEN_BASELINE_COMPILER");
    if (!baseline) {
        state.SkipWithError("OLVEN_BASELINE_COMPILER names no compiler to compare with");
        return;
    }
    const std::string script = WriteMacroCallScripts(BenchScripts().Folder()).olven;
    cAlternatingRuns runs;
    if (!RunAlternating(state, {OLVEN_BIN_DIR "/OlvenComp", script}, {baseline, script},
                        "the baseline compiler failed", runs))
        return;
    state.counters["olven_s"] = Median(runs.olvenSeconds);
    state.counters["baseline_s"] = Median(runs.otherSeconds);
    state.counters["ratio_to_baseline"] = Median(runs.ratios);
}

BENCHMARK(BM_ProcessMacroCalls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ProcessPlainLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ProcessMacroCallsAgainstBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
