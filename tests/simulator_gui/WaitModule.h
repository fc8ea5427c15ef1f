// The waiting test plug-in: its Olven_Do blocks as a plug-in waiting for
// input does.
//   kWaitUntilStopped  returns once the run or step stops
//                      (Olven_StopThreadRun or Olven_StopSimRun), as the
//                      plug-ins must; a call made after a stop waits again
//   kWaitUntilReleased ignores the stop and returns only after
//                      WaitModule_Release, as a foreign module might
//   kWaitAfterHold     works, deaf to stops, until WaitModule_Let, and then
//                      waits as kWaitUntilStopped: a stop that came while it
//                      worked does not end that wait
// Besides the seven entry points it exports, for the tests:
//   int WaitModule_Waiting(void)   calls that wait now
//   int WaitModule_Holding(void)   kWaitAfterHold calls that work now
//   void WaitModule_Release(void)  lets every kWaitUntilReleased call return
//   void WaitModule_Let(void)      lets the kWaitAfterHold calls go on to wait
//   int WaitModule_ThreadStops(void) Olven_StopThreadRun calls so far
//   bool WaitModule_AwaitThreadStops(int count, int timeoutMs)
//                                  true once there have been count calls of
//                                  Olven_StopThreadRun, within timeoutMs
#ifndef OLVEN_TESTS_SIMULATOR_GUI_WAITMODULE_H
#define OLVEN_TESTS_SIMULATOR_GUI_WAITMODULE_H

enum WaitOperation { kWaitUntilStopped = 0, kWaitUntilReleased = 1, kWaitAfterHold = 2 };

typedef int (*WaitModuleWaitingProc)(void);
typedef void (*WaitModuleReleaseProc)(void);
typedef int (*WaitModuleThreadStopsProc)(void);
typedef bool (*WaitModuleAwaitThreadStopsProc)(int count, int timeoutMs);

#endif
