// The compiler's single voice: every INFO, WARNING and ERROR goes through
// ReportMessage. An ERROR ends the process with exit status 255, or, while
// gErrorEndsProcess is false, throws cCompilationEnded.
#ifndef OLVEN_COMPILER_REPORTER_H
#define OLVEN_COMPILER_REPORTER_H

#include <cstdint>
#include <string>

#include "Records.h"

enum ReportLevel : int32_t { INFO = 0, WARNING = 1, ERROR = 2 };

// Ends a compilation that runs inside a longer-lived process at its ERROR.
struct cCompilationEnded {};

// Does not return for level ERROR.
void ReportMessage(int32_t level, std::string text, cSourceLine line);

// Prints "Elapsed"-style readings: the stopwatch's milliseconds / 1000.0.
double ElapsedSeconds();

#endif
