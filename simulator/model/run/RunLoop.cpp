/*
 * Carries out a run, a step or a walk tick on the worker thread, and applies the core calls that
 * other threads post to a queue guarded by mQueue. Queue appends under the lock;
 * CarryOutQueuedCalls swaps the whole queue out under the lock and applies the entries after
 * releasing it, so posting never waits on a core call. Every way of running drains the queue
 * before each instruction, and a Reset among the drained calls makes Step and WalkTick return
 * without running one.
 */
#include "RunLoop.h"

#include "Instruction.h"
#include "Interrupts.h"
#include "RunHost.h"
#include "Simulation.h"
#include "Stepping.h"

#include "CoreInterface.h"

cRunLoop::cRunLoop(cSimulation& simulation, cRunHost& runHost) : sim(simulation), host(runHost)
{
}

void cRunLoop::Run()
{
    cCoreInterface& core = *sim.pCore;
    // The modules' thread run is opened before the end test and closed after the loop, so both
    // happen even for a program that has already ended.
    core.StartModulesThreadRun(0);
    if (!IsProgramEnded(sim)) {
        bool stopRequested = false;
        while (!bStop && !stopRequested) {
            CarryOutQueuedCalls(host);
            // The result is not checked: an nPC outside the program is caught by the end test
            // below, which breaks the loop.
            RunOneInstruction(sim, host, false);
            if (core.bRedrawReg()) {
                host.RedrawRegister(sim.nPC, core.nRedrawReg());
            }
            stopRequested = ServiceInterrupt(core, host);
            // Tested after the interrupt service, so the request raised by the last instruction is
            // still served before the loop ends.
            if (IsProgramEnded(sim)) {
                break;
            }
        }
    }
    core.StopModulesThreadRun(0);
}

void cRunLoop::Step()
{
    // A macro that loops until a slider moves must see the move within the
    // Step, as it would within a run.
    if (CarryOutQueuedCalls(host) == eCarriedOut::Reset) {
        return;
    }
    // Only a Reset ends the Step here: stopper, slider, configure and redraw calls still yield
    // Nothing and let the macro go on.
    StepInstructions(sim, host, [this] { return CarryOutQueuedCalls(host) == eCarriedOut::Nothing && !bStop; });
}

void cRunLoop::WalkTick()
{
    cCoreInterface& core = *sim.pCore;
    // Cleared first, so a tick ended by a reset reports that the walk goes on.
    bWalkStops = false;
    if (CarryOutQueuedCalls(host) == eCarriedOut::Reset) {
        return;
    }
    RunOneInstruction(sim, host, false);
    host.ShowWalkedInstruction();
    bWalkStops = ServiceInterrupt(core, host);
}

void cRunLoop::ReleaseWaitingModules()
{
    sim.pCore->StopModulesThreadRun(0);
}

void cRunLoop::Queue(eCall call, int32_t argument, float value)
{
    std::lock_guard<std::mutex> lock(mQueue);
    // Three QueueRedraw calls before a drain leave one Redraw entry; the flag is cleared when the
    // queue is swapped out, so a request posted after that queues a new one.
    if (call == eCall::Redraw) {
        if (bRedrawQueued) {
            return;
        }
        bRedrawQueued = true;
    }
    qCoreCalls.push_back({call, argument, value});
}

void cRunLoop::QueueStopper(int32_t address)
{
    Queue(eCall::Stopper, address);
}

void cRunLoop::QueueConfigure(int32_t safeMode)
{
    Queue(eCall::Configure, safeMode);
}

void cRunLoop::QueueReset()
{
    Queue(eCall::Reset, 0);
}

void cRunLoop::QueueSlider(int32_t index, float value)
{
    Queue(eCall::Slider, index, value);
}

void cRunLoop::QueueRedraw()
{
    Queue(eCall::Redraw, 0);
}

cRunLoop::eCarriedOut cRunLoop::CarryOutQueuedCalls(cRunHost& effects)
{
    eCarriedOut outcome = eCarriedOut::Nothing;
    std::deque<cQueuedCall> calls;
    {
        std::lock_guard<std::mutex> lock(mQueue);
        calls.swap(qCoreCalls);
        bRedrawQueued = false;
    }
    for (const cQueuedCall& queued : calls) {
        switch (queued.call) {
        case eCall::Stopper:
            sim.pCore->SetPCStopper(queued.argument);
            break;
        case eCall::Configure:
            sim.pCore->Configure(queued.argument);
            break;
        // Later calls in the same batch are still carried out, against the reset program.
        case eCall::Reset:
            ResetSimulation(sim);
            effects.ShowReset();
            outcome = eCarriedOut::Reset;
            break;
        case eCall::Slider:
            sim.io.value[queued.argument] = queued.value;
            break;
        case eCall::Redraw:
            effects.RedrawViews();
            break;
        }
    }
    return outcome;
}
