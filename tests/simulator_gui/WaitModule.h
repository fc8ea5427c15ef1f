// The waiting test plug-in: its Olven_Do blocks as a plug-in waiting for
// input does.
//   kWaitUntilStopped  returns once the run or step stops
//                      (Olven_StopThreadRun or Olven_StopSimRun), as the
//                      plug-ins must; a call made after a stop waits again
//   kWaitUntilReleased ignores the stop and returns only after
//                      WaitModule_Release, as a foreign module might
// Besides the seven entry points it exports, for the tests:
//   int WaitModule_Waiting(void)   calls that wait now
//   void WaitModule_Release(void)  lets every kWaitUntilReleased call return
//   int WaitModule_ThreadStops(void) Olven_StopThreadRun calls so far
#ifndef OLVEN_TESTS_SIMULATOR_GUI_WAITMODULE_H
#define OLVEN_TESTS_SIMULATOR_GUI_WAITMODULE_H

enum WaitOperation { kWaitUntilStopped = 0, kWaitUntilReleased = 1 };

typedef int (*WaitModuleWaitingProc)(void);
typedef void (*WaitModuleReleaseProc)(void);
typedef int (*WaitModuleThreadStopsProc)(void);

#endif
