// The plug-in's process-wide state.
#ifndef OLVEN_PLUGINS_NET_NETSTATE_H
#define OLVEN_PLUGINS_NET_NETSTATE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "NetLibrary.h"
#include "StopSignal.h"

constexpr std::size_t kReceiveBufferSize = 1048576;
constexpr const char* kNetworkLibraryFile = "QClient.so";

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
