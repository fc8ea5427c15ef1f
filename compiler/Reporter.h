// The compiler's single voice: every INFO, WARNING and ERROR goes through
// ReportMessage. An ERROR ends the process with exit status 255, or, while
// gErrorEndsProcess is false, throws cCompilationEnded.
#ifndef OLVEN_COMPILER_REPORTER_H
#define OLVEN_COMPILER_REPORTER_H

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "Records.h"

enum ReportLevel : int32_t { INFO = 0, WARNING = 1, ERROR = 2 };

// Ends a compilation that runs inside a longer-lived process at its ERROR.
struct cCompilationEnded {};

// Does not return for level ERROR. The message is `text` followed by
// `detail`; it is put together only when the error level prints it, so an
// INFO about every string of a large program costs a count, not a copy.
void ReportMessage(int32_t level, std::string_view text, const cSourceLine& line, std::string_view detail = {});

// An allocation that failed: the lines gathered so far are given back, then
// the ERROR "Out of memory: ..." ends the compilation like any other ERROR.
void ReportOutOfMemory();

// Runs `phases`; an allocation that fails inside them ends the compilation
// through ReportOutOfMemory instead of aborting the program.
template <typename Phases>
void RunReportingOutOfMemory(Phases&& phases)
{
    try {
        phases();
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    }
}

// Prints "Elapsed"-style readings: the stopwatch's milliseconds / 1000.0.
double ElapsedSeconds();

#endif
