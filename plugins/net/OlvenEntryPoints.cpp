// The seven plug-in entry points that a simulation core calls.
#include <new>

#include "NetOperations.h"
#include "NetState.h"

#define OLVEN_PLUGIN_API extern "C" __attribute__((visibility("default")))

OLVEN_PLUGIN_API int Olven_Open() {
  NetState& net = Net();
  net.loaded = OpenNetworkLibrary(kNetworkLibraryFile);
  // A second open replaces the buffer instead of losing the first one.
  net.receiveBuffer.reset(new (std::nothrow) std::uint8_t[kReceiveBufferSize]);
  return 0;
}

OLVEN_PLUGIN_API int Olven_Close() {
  CloseNetworkLibrary();
  Net().receiveBuffer.reset();
  return 0;
}

OLVEN_PLUGIN_API int Olven_Do(int operation, void* argument1, void* argument2, void* argument3,
                              void* argument4) {
  return DoNetOperation(operation, argument1, argument2, argument3, argument4);
}

// The stop entry points may come from another thread while a receive or a
// send waits inside Olven_Do; see StopSignal. A stop ends only the waits in
// progress, so a start has nothing to undo.
OLVEN_PLUGIN_API void Olven_StartSimRun() {}
OLVEN_PLUGIN_API void Olven_StopSimRun() { StopWaits(); }
OLVEN_PLUGIN_API void Olven_StartThreadRun() {}
OLVEN_PLUGIN_API void Olven_StopThreadRun() { StopWaits(); }
