// libFuzzer's coverage counters of this program, for a fuzz target that runs
// its input in a forked child and copies the child's counters back. Empty
// in a build without libFuzzer.
#ifndef OLVEN_FUZZ_FUZZCHILDCOVERAGE_H
#define OLVEN_FUZZ_FUZZCHILDCOVERAGE_H

#include <cstddef>
#include <cstdint>

uint8_t* CoverageCounters();
size_t CoverageCounterCount();

#endif
