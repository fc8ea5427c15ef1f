/*
 * A test plug-in whose exported entry points count their calls in one file-local record, which
 * tests reach through Probe_Record. Olven_Do also records its arguments and reads, writes or
 * copies through them by operation. Built with PROBE_INCOMPLETE it lacks Olven_StopThreadRun.
 */
#include "ProbeModule.h"

#include <cstring>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// One zero-initialised record per loaded copy of the library, so every handle to the same copy
// sees the same counts.
ProbeRecord gRecord;
}

PROBE_EXPORT ProbeRecord* Probe_Record(void)
{
    return &gRecord;
}

PROBE_EXPORT int Olven_Open(void)
{
    ++gRecord.opens;
    return 0;
}

PROBE_EXPORT int Olven_Close(void)
{
    ++gRecord.closes;
    return 0;
}

// All four pointers are recorded, nulls included, and only non-null ones are read or written.
// Argument k is read into floatsRead[k] or is written with 7 + k. The text is copied into at most
// 63 bytes and then terminated, because strncpy does not terminate a cut string. Operation 2
// answers 21.
PROBE_EXPORT int Olven_Do(int operation, void* a1, void* a2, void* a3, void* a4)
{
    ++gRecord.calls;
    gRecord.lastOperation = operation;
    void* arguments[4] = {a1, a2, a3, a4};
    for (int k = 0; k < 4; ++k) {
        gRecord.lastArguments[k] = arguments[k];
        if (arguments[k] == nullptr)
            continue;
        if (operation == kProbeReadFloats)
            gRecord.floatsRead[k] = *static_cast<float*>(arguments[k]);
        if (operation == kProbeWriteFloats)
            *static_cast<float*>(arguments[k]) = 7.0f + static_cast<float>(k);
    }
    if (operation == kProbeReadText && a1 != nullptr) {
        std::strncpy(gRecord.textRead, static_cast<const char*>(a1), sizeof gRecord.textRead - 1);
        gRecord.textRead[sizeof gRecord.textRead - 1] = '\0';
    }
    return operation * 10 + 1;
}

PROBE_EXPORT void Olven_StartSimRun(void)
{
    ++gRecord.startSimRuns;
}

PROBE_EXPORT void Olven_StopSimRun(void)
{
    ++gRecord.stopSimRuns;
}

PROBE_EXPORT void Olven_StartThreadRun(void)
{
    ++gRecord.startThreadRuns;
}

// Left out of the incomplete variant, which the core must refuse to bind.
#ifndef PROBE_INCOMPLETE
PROBE_EXPORT void Olven_StopThreadRun(void)
{
    ++gRecord.stopThreadRuns;
}
#endif
