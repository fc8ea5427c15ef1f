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
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.str();
            auto found = fastest_.find(name);
            if (found == fastest_.end() || seconds < found->second)
                fastest_[name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        bool header = false;
        for (const Ratio& ratio : ratios_) {
            const auto measured = fastest_.find(ratio.measured);
            const auto baseline = fastest_.find(ratio.baseline);
            if (measured == fastest_.end() || baseline == fastest_.end() || baseline->second <= 0.0)
                continue;
            if (!header) {
                out << "\nRatios (wall-clock time per iteration, same run):\n";
                header = true;
            }
            char line[256];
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench_ratios
