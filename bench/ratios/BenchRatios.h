// Runs the registered benchmarks and then prints, for each pair given, the
// time of one benchmark divided by the time of its baseline from the same run.
#ifndef OLVEN_BENCH_BENCHRATIOS_H
#define OLVEN_BENCH_BENCHRATIOS_H

#include <string>
#include <vector>

namespace bench_ratios {

// Names as the console prints them, e.g. "BM_Convolve/3". A pair whose
// benchmark or baseline did not run (filtered out, or not built) is left out.
struct Ratio {
    std::string measured;
    std::string baseline;
};

// Runs 20 short repetitions of each benchmark, interleaved at random (the
// command line may say otherwise), shows their summary, and ends with the
// ratios of the fastest repetitions' wall-clock times per iteration: the
// fastest is the least disturbed by other work on the machine.
int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

} // namespace bench_ratios

#endif
