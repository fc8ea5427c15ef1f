// Step and reset: the parts of the tool handlers that drive the core.
#ifndef OLVEN_SIMULATOR_STEPPING_H
#define OLVEN_SIMULATOR_STEPPING_H

#include <functional>

class cRunHost;
class cSimulation;

// What a Step on a worker does between two of its instructions: carries out
// the calls the window has queued, and answers whether the Step goes on.
using cBetweenInstructions = std::function<bool()>;

// The instructions of one Step: with debug information one instruction and
// the interrupt service; without it, instructions go on while the core
// reports a hidden breakpoint after them (the lines of a macro run as one
// step), and while `between` (when given) answers true. The caller has
// checked that the program has not ended.
void StepInstructions(cSimulation& sim, cRunHost& host, const cBetweenInstructions& between = {});

// Back to address 0: the core's Reset, every variable 0.0, every register
// cleared and marked dirty. The host's ShowReset is the caller's to call.
void ResetSimulation(cSimulation& sim);

#endif
