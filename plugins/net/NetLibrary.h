// Loading and binding of the network library QClient.
#ifndef OLVEN_PLUGINS_NET_NETLIBRARY_H
#define OLVEN_PLUGINS_NET_NETLIBRARY_H

#include "QClient.h"

// The ten entry points, in the order they are looked up. A name that the
// library lacks stays null; each operation checks the ones it calls. The
// library's InterruptWaits, which ends its waits when the simulation stops,
// is looked up after them and kept in the stop signal when present; so are
// the call forms that carry an operation's stop count, which the operations
// use in place of the plain ones when the library has them.
struct QClientBinding {
  QClientConnectProc Connect = nullptr;
  QClientPollNetworkProc PollNetwork = nullptr;
  QClientCheckForClientProc CheckForClient = nullptr;
  QClientReadPacketFromClientProc ReadPacketFromClient = nullptr;
  QClientSendPacketToProc SendPacketTo = nullptr;
  QClientClearAllPacketsProc ClearAllPackets = nullptr;
  QClientDisconnectProc Disconnect = nullptr;
  QClientCountClientPacketsProc CountClientPackets = nullptr;
  QClientRequestDataFromProc RequestDataFrom = nullptr;
  QClientGetNextRequestProc GetNextRequest = nullptr;

  QClientStopCountProc StopCount = nullptr;
  QClientConnectSinceProc ConnectSince = nullptr;
  QClientPollNetworkSinceProc PollNetworkSince = nullptr;
  QClientSendPacketToSinceProc SendPacketToSince = nullptr;
};

// Loads the library by file name, first from the folder of the host
// program, then through the system's search, and binds its entry points.
// The library is never unloaded.
bool OpenNetworkLibrary(const char* fileName);
// Leaves the library loaded and every connection open.
bool CloseNetworkLibrary();

#endif
