// cRunHost - what running the simulation needs from the windows.
//
// Run control makes every core call itself and hands the window effects to
// a host: the frame implements it on the GUI thread (and, for a worker,
// behind cMarshalledRunHost), cHeadlessRunHost records the effects for tests
// and benchmarks.
#ifndef OLVEN_SIMULATOR_RUNHOST_H
#define OLVEN_SIMULATOR_RUNHOST_H

#include "OlvenCore.h"

#include <cstdint>

class cRunHost {
public:
    virtual ~cRunHost() = default;

    // The "RUNTIME ERROR!" box for the instruction that used a missing
    // resource; pc is the index after it (RuntimeErrorText gives the text).
    virtual void ShowRuntimeError(int32_t pc, bool macroError) = 0;

    // During a run, when the core asks for it: the running-line status with
    // pc and the redraw of register `index` (any value; one outside the
    // registers draws nothing).
    virtual void RedrawRegister(int32_t pc, int32_t index) = 0;

    // The visible effects of a served interrupt; the argument is 0 for ids
    // that carry none. The core calls are already made.
    virtual void ServeInterrupt(CoreInterruptId id, int32_t argument) = 0;

    // After a reset: redraw every register, the thumbnails, the variable
    // grid and the listing at address 0.
    virtual void ShowReset() = 0;

    // Asked for by the GUI thread during a run (a display toggle, a click in
    // a viewer): mark every register dirty and redraw every register, open
    // viewer and thumbnail, between two instructions.
    virtual void RedrawViews() = 0;

    // After the instruction of a walk tick, before its interrupt service:
    // every register, open viewer and thumbnail, the listing at the new
    // address and the variable grid.
    virtual void ShowWalkedInstruction() = 0;
};

#endif
