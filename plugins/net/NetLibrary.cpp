/*
 * Loads the network library and fills the QClientBinding in Net() one entry point at a time, by
 * name. A missing name only leaves its pointer null, so opening fails only when the library itself
 * is not found. The stop signal is bound last, from InterruptWaits and the StopCount looked up
 * just before.
 */
#include "NetLibrary.h"

#include "LibraryBesideProgram.h"
#include "NetState.h"

bool OpenNetworkLibrary(const char* fileName) {
  void* library = OpenLibraryBesideProgram(fileName);
  if (library == nullptr) return false;

  // The handle is stored before any binding, and CloseNetworkLibrary never releases it because it
  // returns true without acting.
  NetState& state = Net();
  state.library = library;
  QClientBinding& q = state.qclient;
  BindEntryPoint(library, "Connect", q.Connect);
  BindEntryPoint(library, "PollNetwork", q.PollNetwork);
  BindEntryPoint(library, "CheckForClient", q.CheckForClient);
  BindEntryPoint(library, "ReadPacketFromClient", q.ReadPacketFromClient);
  BindEntryPoint(library, "SendPacketTo", q.SendPacketTo);
  BindEntryPoint(library, "ClearAllPackets", q.ClearAllPackets);
  BindEntryPoint(library, "Disconnect", q.Disconnect);
  BindEntryPoint(library, "CountClientPackets", q.CountClientPackets);
  BindEntryPoint(library, "RequestDataFrom", q.RequestDataFrom);
  BindEntryPoint(library, "GetNextRequest", q.GetNextRequest);
  BindEntryPoint(library, "StopCount", q.StopCount);
  BindEntryPoint(library, "ConnectSince", q.ConnectSince);
  BindEntryPoint(library, "PollNetworkSince", q.PollNetworkSince);
  BindEntryPoint(library, "SendPacketToSince", q.SendPacketToSince);
  QClientInterruptWaitsProc interruptWaits = nullptr;
  BindEntryPoint(library, "InterruptWaits", interruptWaits);
  // Either pointer may be null at this point; Bind receives them exactly as they were found.
  state.stop.Bind(interruptWaits, q.StopCount);
  return true;
}

bool CloseNetworkLibrary() { return true; }
