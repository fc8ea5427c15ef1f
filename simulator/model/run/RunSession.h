// The core calls that open and close a Run or Run To on the GUI thread, and
// the address that a listing row offers to Run To.
#ifndef OLVEN_SIMULATOR_RUNSESSION_H
#define OLVEN_SIMULATOR_RUNSESSION_H

#include <cstdint>
#include <string>

class cSimulation;

// False, calling nothing more, when the program has already ended; otherwise
// StartModulesSimRun and true: the caller starts its worker.
bool BeginRun(cSimulation& sim);

// What the core reports when a run (or a walk or step sequence) ends.
struct cRunEnd {
    bool bBreakPoint = false;
    bool bFinished = false;
};

// StopModulesSimRun, then the breakpoint and end tests. Needs a bound core.
cRunEnd FinishRun(cSimulation& sim);

enum class eRunToRow {
    Address,  // the row shows an instruction address
    NoCode,   // "You cannot run to that line, there is no code, ..."
    Unknown   // "An unknown error has occured. ..."
};

// Reads the address shown in a listing row: the text before the first ':'
// or '[', without spaces, as a whole base-10 integer.
eRunToRow RunToAddress(const std::string& rowText, int32_t& address);

#endif
