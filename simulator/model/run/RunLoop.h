// cRunLoop - what the worker thread carries out (a Run or Run To, one Step,
// one tick of a walk), and the core calls that GUI handlers hand to it while
// it does.
//
// While a worker exists it alone calls the core and writes what the core
// reads: the stopper of Run To, the Safe Mode switch, Reset and slider moves
// are queued and carried out between two instructions, and so is a redraw of
// the registers that the GUI thread asks for, since drawing reads register
// fields the core changes. The worker thread class owns one cRunLoop per
// worker and calls Run, Step or WalkTick from its entry; the host it is given
// must carry window effects over to the GUI thread (cMarshalledRunHost).
//
// Step and walk ticks run on the worker too, so that an instruction that
// does not return (a module waiting for input, a macro looping for ever)
// holds the worker and never the GUI thread: a stop ends them as it ends a
// run.
#ifndef OLVEN_SIMULATOR_RUNLOOP_H
#define OLVEN_SIMULATOR_RUNLOOP_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

class cRunHost;
class cSimulation;

class cRunLoop {
public:
    cRunLoop(cSimulation& sim, cRunHost& host);

    // StartModulesThreadRun, then instructions until the program ends, an
    // interrupt stops the run or a stop is requested, then
    // StopModulesThreadRun. Requests made before Run starts count too.
    void Run();

    // One Step (StepInstructions): carries out the queued calls before each
    // instruction, as Run does, and ends between two instructions of a macro
    // once a stop is requested. A reset among those calls ends it too, at
    // address 0, as a reset leaves the program at any other time: the Step
    // was the user's before the reset, and runs nothing after it.
    void Step();

    // One tick of a walk: the queued calls, one instruction, the host's
    // ShowWalkedInstruction, then the interrupt service. WalkStops tells
    // whether the walk ends here. A reset among the calls ends the tick at
    // address 0 with no instruction; the walk goes on from there.
    void WalkTick();

    // GUI thread, once the worker has returned from WalkTick: the interrupt
    // service asked to stop.
    bool WalkStops() const { return bWalkStops; }

    // Any thread: the run stops after the instruction in progress.
    void RequestStop() { bStop = true; }
    bool StopRequested() const { return bStop; }

    // Any thread, also while the worker is inside the core: every module is
    // told that the run stops (StopModulesThreadRun), so that a module call
    // waiting for input returns.
    void ReleaseWaitingModules();

    void QueueStopper(int32_t address);
    void QueueConfigure(int32_t safeMode);
    void QueueReset();
    void QueueSlider(int32_t index, float value);
    // One redraw serves every request made before it is carried out.
    void QueueRedraw();

    // What carrying out the queued calls did to the program's place.
    enum class eCarriedOut { Nothing, Reset };

    // Carries out the queued calls in order and empties the queue; a reset
    // is shown through `host`. The worker calls it before each instruction,
    // the GUI thread once more after the worker has ended.
    eCarriedOut CarryOutQueuedCalls(cRunHost& host);

private:
    enum class eCall { Stopper, Configure, Reset, Slider, Redraw };
    struct cQueuedCall {
        eCall call;
        int32_t argument;
        float value;
    };

    void Queue(eCall call, int32_t argument, float value = 0.0f);

    cSimulation& sim;
    cRunHost& host;
    std::atomic<bool> bStop{false};
    std::mutex mQueue;
    std::deque<cQueuedCall> qCoreCalls;
    bool bRedrawQueued = false; // guarded by mQueue
    // Written by the worker in WalkTick, read by the GUI thread only after
    // the worker has returned (the join orders the two).
    bool bWalkStops = false;
};

#endif
