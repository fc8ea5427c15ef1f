// OlvenComp started as a process, as a user starts it, on an 80,000-call
// macro script and on 80,000 plain lines, against the C preprocessor started
// the same way on the equivalent script in the same run: function-like
// macros that expand to the same statements, a counter in place of the
// macro-local names. Each iteration runs both programs once, one right after
// the other, so that both meet the same load on a shared machine; the
// counters give the medians over the iterations of both times and of their
// ratio, and the peak memory of each process. Another build of OlvenComp
// can be measured against this one the same way.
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
    double cpuSeconds = 0;  // user and system time, which load on other cores leaves alone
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
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

// OlvenComp's runs and the other program's, one of each per iteration, one
// right after the other, so that both meet the same load; empty, with the
// benchmark skipped, when either fails.
struct cAlternateRuns {
    std::vector<cProcessRun> olven;
    std::vector<cProcessRun> other;
};

cAlternateRuns RunAlternately(benchmark::State& state, const std::string& script,
                              const std::vector<std::string>& other, const char* otherFailure)
{
    const std::string compiler = OLVEN_BIN_DIR "/OlvenComp";
    cAlternateRuns runs;
    for (auto _ : state) {
        runs.olven.push_back(RunProcess({compiler, script}));
        runs.other.push_back(RunProcess(other));
        if (!runs.olven.back().succeeded || !runs.other.back().succeeded) {
            state.SkipWithError(runs.olven.back().succeeded ? otherFailure : "OlvenComp failed");
            return {};
        }
        state.SetIterationTime(runs.olven.back().seconds);
    }
    return runs;
}

template <typename Reading>
double MedianOf(const std::vector<cProcessRun>& runs, Reading reading)
{
    std::vector<double> values;
    for (const cProcessRun& run : runs) values.push_back(reading(run));
    return Median(values);
}

void CompareWithCpp(benchmark::State& state, const cScriptPair& scripts)
{
    const cAlternateRuns runs =
        RunAlternately(state, scripts.olven, {"cpp", "-P", scripts.cpp, "-o", scripts.cpp + ".out"},
                       "cpp could not be run");
    if (runs.olven.empty()) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < runs.olven.size(); ++i) ratios.push_back(runs.olven[i].seconds / runs.other[i].seconds);
    const auto seconds = [](const cProcessRun& run) { return run.seconds; };
    state.counters["olven_s"] = MedianOf(runs.olven, seconds);
    state.counters["cpp_s"] = MedianOf(runs.other, seconds);
    state.counters["ratio_to_cpp"] = Median(ratios);
    state.counters["olven_peak_MB"] = runs.olven.back().peakMegabytes;
    state.counters["cpp_peak_MB"] = runs.other.back().peakMegabytes;
    state.counters["lines_per_s"] = kCalls / MedianOf(runs.olven, seconds);
}

// The same script through another build of OlvenComp, named by the
// environment variable OLVEN_BASELINE_COMPILER (for example the build of the
// commit before a change); their CPU times are compared, which a busy
// machine disturbs far less than their elapsed times.
void CompareWithBaseline(benchmark::State& state, const std::string& script)
{
    const char* baseline = std::getenv("OLVEN_BASELINE_COMPILER");
    if (baseline == nullptr) {
        state.SkipWithError("OLVEN_BASELINE_COMPILER names no other OlvenComp");
        return;
    }
    const cAlternateRuns runs = RunAlternately(state, script, {baseline, script}, "the baseline failed");
    if (runs.olven.empty()) return;
    const auto cpuSeconds = [](const cProcessRun& run) { return run.cpuSeconds; };
    state.counters["olven_cpu_s"] = MedianOf(runs.olven, cpuSeconds);
    state.counters["baseline_cpu_s"] = MedianOf(runs.other, cpuSeconds);
    state.counters["ratio_to_baseline"] = MedianOf(runs.olven, cpuSeconds) / MedianOf(runs.other, cpuSeconds);
    state.counters["olven_peak_MB"] = runs.olven.back().peakMegabytes;
    state.counters["baseline_peak_MB"] = runs.other.back().peakMegabytes;
}

void BM_ProcessMacroCallsAgainstBaseline(benchmark::State& state)
{
    cBenchScripts& folder = BenchScripts();
    CompareWithBaseline(state, WriteMacroCallScripts(folder.Folder()).olven);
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

BENCHMARK(BM_ProcessMacroCalls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ProcessPlainLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ProcessMacroCallsAgainstBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
