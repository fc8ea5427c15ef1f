#include "CoreState.h"

namespace refcore {

CoreState gCore;

void raiseInterrupt(int32_t id, int64_t data)
{
    // One request at a time: a newer one replaces a pending one.
    gCore.interruptPending = true;
    gCore.interruptId = id;
    gCore.interruptData = data;
    gCore.raisedThisInstruction = true;
}

void resetRunState()
{
    gCore.endProgram = false;
    gCore.breakPoint = false;
    gCore.resourceError = false;
    gCore.redrawPending = false;
    gCore.redrawIndex = -1;
    gCore.interruptPending = false;
    gCore.interruptId = 0;
    gCore.interruptData = 0;
    gCore.macroDepth = 0;
    gCore.skipMode = SkipMode::None;
    gCore.skipDepth = 0;
    gCore.tickTime = std::chrono::steady_clock::now();
}

} // namespace refcore
