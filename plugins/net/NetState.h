// The plug-in's process-wide state.
#ifndef OLVEN_PLUGINS_NET_NETSTATE_H
#define OLVEN_PLUGINS_NET_NETSTATE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "NetLibrary.h"
#include "StopGeneration.h"

constexpr std::size_t kReceiveBufferSize = 1048576;
constexpr const char* kNetworkLibraryFile = "QClient.so";

// The stops of the simulation, which may come from any thread while another
// is inside Olven_Do. A stop ends the waits of the operation in progress
// within a second, and nothing later (see StopGeneration).
struct StopSignal {
  StopGeneration generation;
  // QClient's InterruptWaits, so that waits inside the library end too.
  // Written by Olven_Open (which the core calls while no run is going), read
  // by the stop entry points.
  std::atomic<QClientInterruptWaitsProc> interruptWaits{nullptr};
};

// Everything but the stop signal belongs to the thread inside the entry
// point being called; the core calls them one at a time.
struct NetState {
  void* library = nullptr;  // kept for the life of the process
  bool loaded = false;      // result of the last OpenNetworkLibrary
  bool connected = false;   // result of the last NetConnect that ran
  std::unique_ptr<std::uint8_t[]> receiveBuffer;  // held between Olven_Open and Olven_Close
  QClientBinding qclient;
  StopSignal stop;
};

NetState& Net();

#endif
