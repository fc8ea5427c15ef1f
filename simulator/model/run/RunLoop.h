// cRunLoop - the body of a Run or Run To on the worker thread, and the core
// calls that GUI handlers hand to it while it runs.
//
// While a run is active the worker alone calls the core: the stopper of Run
// To, the Safe Mode switch and Reset are queued and carried out between two
// instructions. The worker thread class owns one cRunLoop per run and calls
// Run from its entry; the host it is given must carry window effects over to
// the GUI thread (cMarshalledRunHost).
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

    void QueueStopper(int32_t address);
    void QueueConfigure(int32_t safeMode);
    void QueueReset();

    // Carries out the queued calls in order and empties the queue; a reset
    // is shown through `host`. The worker calls it before each instruction,
    // the GUI thread once more after the worker has ended.
    void CarryOutQueuedCalls(cRunHost& host);

private:
    enum class eCall { Stopper, Configure, Reset };
    struct cQueuedCall {
        eCall call;
        int32_t argument;
    };

    void Queue(eCall call, int32_t argument);

    cSimulation& sim;
    cRunHost& host;
    std::atomic<bool> bStop{false};
    std::mutex mQueue;
    std::deque<cQueuedCall> qCoreCalls;
};

#endif
