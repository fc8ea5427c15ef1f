/*
 * Records what a run asks its host to show instead of drawing it. Runtime errors with their macro
 * flags, redrawn register indices and interrupts are appended in call order. Resets, view redraws
 * and walked instructions are only counted. RunHeadless drives a cRunLoop with this host between
 * BeginRun and FinishRun.
 */
#include "HeadlessRunHost.h"

#include "RunLoop.h"

void cHeadlessRunHost::ShowRuntimeError(int32_t pc, bool macroError)
{
    runtimeErrors.push_back(pc);
    macroErrors.push_back(macroError);
}

void cHeadlessRunHost::RedrawRegister(int32_t, int32_t index)
{
    redrawnRegisters.push_back(index);
}

void cHeadlessRunHost::ServeInterrupt(CoreInterruptId id, int32_t argument)
{
    interrupts.push_back({id, argument});
}

void cHeadlessRunHost::ShowReset()
{
    ++resets;
}

void cHeadlessRunHost::RedrawViews()
{
    ++redraws;
}

void cHeadlessRunHost::ShowWalkedInstruction()
{
    ++walkedInstructions;
}

cRunEnd RunHeadless(cSimulation& sim, cHeadlessRunHost& host)
{
    if (BeginRun(sim)) {
        cRunLoop loop(sim, host);
        loop.Run();
    }
    // FinishRun is called even when BeginRun fails, so every call ends with a run result.
    return FinishRun(sim);
}
