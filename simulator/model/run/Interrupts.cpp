#include "Interrupts.h"

#include "RunHost.h"

#include "CoreInterface.h"

bool IsServedInterrupt(int32_t id)
{
    return id == Breakpoint || id == RefreshVariables || (id >= ShowRegister && id <= ShowMessage);
}

bool InterruptCarriesArgument(int32_t id)
{
    switch (id) {
    case ShowRegister:
    case NumericOriginX:
    case NumericOriginY:
    case PerformanceReport:
    case SetSlider:
    case ShowMessage:
        return true;
    default:
        return false;
    }
}

bool InterruptStopsRun(int32_t id)
{
    return id == Breakpoint || (id >= RegisterSizeError && id <= ShowMessage);
}

bool ServiceInterrupt(cCoreInterface& core, cRunHost& host)
{
    if (!core.interrupt()) {
        return false;
    }
    int32_t id = core.interrupt_id();
    if (IsServedInterrupt(id)) {
        int32_t argument = 0;
        if (InterruptCarriesArgument(id)) {
            argument = static_cast<int32_t>(static_cast<uint32_t>(core.interrupt_data()));
        }
        host.ServeInterrupt(static_cast<CoreInterruptId>(id), argument);
        core.ClearInterrupt();
        if (InterruptStopsRun(id)) {
            return true;
        }
    }
    // The stopper of Run To leaves a request that its instruction raised
    // pending in place of its own (the viewer of a `show`, say): the core
    // reports the breakpoint, and the run stops there all the same.
    return core.bBreakPoint();
}
