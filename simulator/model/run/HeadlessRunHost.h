// cHeadlessRunHost - a run host without windows: it records what a window
// would have shown, and runs a loaded simulation to its end on the calling
// thread. Used by tests and benchmarks.
#ifndef OLVEN_SIMULATOR_HEADLESSRUNHOST_H
#define OLVEN_SIMULATOR_HEADLESSRUNHOST_H

#include "RunHost.h"
#include "RunSession.h"

#include <vector>

class cSimulation;

class cHeadlessRunHost : public cRunHost {
public:
    struct cInterrupt {
        CoreInterruptId id;
        int32_t argument;
    };

    void ShowRuntimeError(int32_t pc, bool macroError) override;
    void RedrawRegister(int32_t pc, int32_t index) override;
    void ServeInterrupt(CoreInterruptId id, int32_t argument) override;
    void ShowReset() override;
    void RedrawViews() override;
    void ShowWalkedInstruction() override;

    std::vector<int32_t> runtimeErrors;    // pc of each runtime-error box
    std::vector<bool> macroErrors;         // whether each box had the macro text
    std::vector<int32_t> redrawnRegisters; // index of each requested redraw
    std::vector<cInterrupt> interrupts;
    int resets = 0;
    int redraws = 0;
    int walkedInstructions = 0;
};

// A whole Run on the calling thread: BeginRun, the run loop, FinishRun. A
// program that had already ended reports its end without running.
cRunEnd RunHeadless(cSimulation& sim, cHeadlessRunHost& host);

#endif
