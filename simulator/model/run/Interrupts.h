// The core calls of the interrupt service; the visible effects go to the
// host.
#ifndef OLVEN_SIMULATOR_INTERRUPTS_H
#define OLVEN_SIMULATOR_INTERRUPTS_H

#include <cstdint>

class cCoreInterface;
class cRunHost;

bool IsServedInterrupt(int32_t id);
bool InterruptCarriesArgument(int32_t id);
bool InterruptStopsRun(int32_t id);

// Serves a pending request: reads its id (and argument), has the host show
// it, then clears it. Ids that are not served stay pending. Returns true when
// the run must stop: the request stops runs, or the core reports a
// breakpoint after a request that does not (the stopper of Run To was
// reached by an instruction that raised a request of its own).
bool ServiceInterrupt(cCoreInterface& core, cRunHost& host);

#endif
