#include "Instruction.h"

#include "RunHost.h"
#include "Simulation.h"

#include "CoreInterface.h"

namespace {

// The stride is asked before every instruction; a core whose stride grew
// since the load must not make us read past the binary code.
bool IsInstructionLoaded(const cSimulation& sim, int stride)
{
    if (!IsPCInProgram(sim) || stride <= 0) {
        return false;
    }
    size_t end = (static_cast<size_t>(sim.nPC) + 1) * static_cast<size_t>(stride);
    return end <= sim.pBinaryCode.size();
}

} // namespace

bool IsPCInProgram(const cSimulation& sim)
{
    return sim.nPC >= 0 && sim.nPC < sim.InstructionCount();
}

bool IsProgramEnded(cSimulation& sim)
{
    bool coreEnded = sim.pCore->bEndProgram();
    return coreEnded || !IsPCInProgram(sim);
}

bool RunOneInstruction(cSimulation& sim, cRunHost& host, bool macroErrorText)
{
    cCoreInterface& core = *sim.pCore;
    int stride = core.GetSoftICWStride();
    if (!IsInstructionLoaded(sim, stride)) {
        return false;
    }
    const uint8_t* code = sim.pBinaryCode.data() + static_cast<size_t>(stride) * static_cast<size_t>(sim.nPC);
    sim.nPC = core.Simulate(code);
    if (core.bResourceError()) {
        host.ShowRuntimeError(sim.nPC, macroErrorText);
    }
    return true;
}
