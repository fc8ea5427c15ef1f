// The test plug-in: exports the seven Olven_ entry points and records how the
// core calls them. Operations of its Olven_Do:
//   kProbeReadFloats   reads one float through each non-null argument
//   kProbeWriteFloats  writes 7, 8, 9, 10 through the non-null arguments
//   kProbeReadText     copies the text at argument 1
// and any other operation only records its arguments. The answer is always
// operation x 10 + 1.
#ifndef OLVEN_TESTS_REFCORE_PROBEMODULE_H
#define OLVEN_TESTS_REFCORE_PROBEMODULE_H

enum ProbeOperation { kProbeReadFloats = 1, kProbeWriteFloats = 2, kProbeReadText = 3 };

struct ProbeRecord {
    int opens;
    int closes;
    int calls;
    int startSimRuns;
    int stopSimRuns;
    int startThreadRuns;
    int stopThreadRuns;
    int lastOperation;
    void* lastArguments[4];
    float floatsRead[4];
    char textRead[64];
};

// Exported by the plug-in besides the seven entry points, for the tests.
typedef ProbeRecord* (*ProbeRecordProc)(void);

#endif
