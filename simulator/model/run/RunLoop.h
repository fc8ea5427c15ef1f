// cRunLoop - the body of a Run or Run To on the worker thread, and the core
// calls that GUI handlers hand to it while it runs.
//
// While a run is active the worker alone calls the core and writes what the
// core reads: the stopper of Run To, the Safe Mode switch, Reset and slider
// moves are queued and carried out between two instructions, and so is a
// redraw of the registers that the GUI thread asks for, since drawing reads
// register fields the core changes. The worker thread class owns one
// cRunLoop per run and calls Run from its entry; the host it is given must
// carry window effects over to the GUI thread (cMarshalledRunHost).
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

    // Carries out the queued calls in order and empties the queue; a reset
    // is shown through `host`. The worker calls it before each instruction,
    // the GUI thread once more after the worker has ended.
    void CarryOutQueuedCalls(cRunHost& host);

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
};

#endif
