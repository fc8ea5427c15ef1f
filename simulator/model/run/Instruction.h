// The steps every way of running shares: the end test and one instruction.
#ifndef OLVEN_SIMULATOR_INSTRUCTION_H
#define OLVEN_SIMULATOR_INSTRUCTION_H

class cRunHost;
class cSimulation;

// The program has ended: the core reports its end, or the current index lies
// outside the loaded instructions (after the last one, or a jump elsewhere),
// where the core must never be asked to execute.
bool IsProgramEnded(cSimulation& sim);

// Executes the instruction at nPC: asks the stride, simulates it, takes the
// next index and shows a runtime error when the core reports a missing
// resource. Returns false, calling nothing, when nPC lies outside the loaded
// instructions.
bool RunOneInstruction(cSimulation& sim, cRunHost& host, bool macroErrorText);

// nPC lies within the loaded instructions.
bool IsPCInProgram(const cSimulation& sim);

#endif
