/*
 * Runs the instructions of one Step and resets the simulation to address 0.
 */
#include "Stepping.h"

#include "Instruction.h"
#include "Interrupts.h"
#include "Simulation.h"
#include "Register.h"
#include "Variable.h"

#include "CoreInterface.h"

void StepInstructions(cSimulation& sim, cRunHost& host, const cBetweenInstructions& between)
{
    cCoreInterface& core = *sim.pCore;
    if (sim.bDebugInfo) {
        RunOneInstruction(sim, host, false);
        ServiceInterrupt(core, host);
        return;
    }
    // The Step ends when no hidden breakpoint follows an instruction, when nPC leaves the program,
    // or when between answers false; between is only called after the first two tests pass.
    for (;;) {
        RunOneInstruction(sim, host, true);
        ServiceInterrupt(core, host);
        if (!core.bHiddenBreakPoint() || !IsPCInProgram(sim) || (between && !between())) {
            return;
        }
    }
}

void ResetSimulation(cSimulation& sim)
{
    sim.nPC = 0;
    sim.pCore->Reset();
    // Only the first nVariables entries of pVariables are zeroed.
    for (int32_t i = 0; i < sim.nVariables; ++i) {
        sim.pVariables[i]->value = 0.0f;
    }
    for (cRegister* reg : sim.pRegisters) {
        reg->Clear();
    }
}
