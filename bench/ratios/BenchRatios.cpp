/*
 * Extends the console reporter so that, for each benchmark name, it remembers the fastest
 * wall-clock time per iteration among the iteration runs. After all runs, it prints measured /
 * baseline for each configured pair found. runWithRatios puts its default flags in front of the
 * user's arguments, initialises the library, and runs every benchmark through this reporter.
 */
#include "BenchRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <ostream>

namespace bench_ratios {
namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(const std::vector<Ratio>& ratios) : ratios_(ratios) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregates, runs that failed, and runs with zero iterations are skipped. This keeps
            // the division below from dividing by zero.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // For example, 0.5 s over 1000 iterations gives 0.0005 s. That time replaces the
            // stored one only when it is lower.
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.str();
            auto found = fastest_.find(name);
            if (found == fastest_.end() || seconds < found->second)
                fastest_[name] = seconds;
        }
        // With repetitions, the console shows their summary; the ratios use
        // the fastest repetition.
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate)
                shown.push_back(run);
        // Without repetitions there are no aggregates, so the plain runs are shown instead.
        ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        bool header = false;
        for (const Ratio& ratio : ratios_) {
            const auto measured = fastest_.find(ratio.measured);
            const auto baseline = fastest_.find(ratio.baseline);
            // A pair is skipped if either name never ran or the baseline time is not positive. The
            // header is printed only before the first ratio that gets printed.
            if (measured == fastest_.end() || baseline == fastest_.end() || baseline->second <= 0.0)
                continue;
            if (!header) {
                out << "\nRatios (wall-clock time per iteration, same run):\n";
                header = true;
            }
            char line[256];
            // For example, a measured time of 0.003 s against a baseline of 0.002 s prints "=
            // 1.50".
            std::snprintf(line, sizeof line, "  %-40s / %-40s = %.2f\n", ratio.measured.c_str(),
                          ratio.baseline.c_str(), measured->second / baseline->second);
            out << line;
        }
        out.flush();
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> fastest_;
};

} // namespace

int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    // Many short repetitions, interleaved at random, so that each benchmark
    // and its baseline meet the same moments of a busy machine and at least
    // one repetition of each runs undisturbed. Flags given later override.
    static char repetitions[] = "--benchmark_repetitions=20";
    // These are static char arrays, so Initialize gets writable argv strings that stay valid after
    // the call.
    static char minTime[] = "--benchmark_min_time=0.02";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments = {argv[0], repetitions, minTime, interleaving};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // Leftover, unrecognised arguments end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    RatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench_ratios
