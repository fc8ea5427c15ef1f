// The network library with calls held at their entry; see HeldQClient.h.
#define QCLIENT_BUILDING_LIBRARY
#include "QClient.h"

#include <condition_variable>
#include <mutex>
#include <string>

#include "HeldQClient.h"

namespace {

struct Held {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t stops = 0;
  std::string holdEntry;  // the entry whose next call holds; empty for none
  bool holding = false;
  bool let = false;
  HeldQClientWait lastWait;
};

Held gHeld;

// Holds a call of entry when the test asked for it, until the test lets it
// go; false when it was not chosen.
bool HoldIfChosen(std::unique_lock<std::mutex>& lock, const char* entry) {
  if (gHeld.holdEntry != entry) return false;
  gHeld.holdEntry.clear();
  gHeld.holding = true;
  gHeld.changed.notify_all();
  gHeld.changed.wait(lock, [] { return gHeld.let; });
  gHeld.holding = false;
  gHeld.let = false;
  return true;
}

// Waits up to span, or until a stop passes mark.
void WaitUnlessStopped(std::unique_lock<std::mutex>& lock, std::uint64_t mark, std::chrono::milliseconds span) {
  gHeld.lastWait = HeldQClientWait{true, gHeld.stops != mark, false};
  gHeld.changed.notify_all();
  gHeld.lastWait.endedByStop = gHeld.changed.wait_for(lock, span, [mark] { return gHeld.stops != mark; });
}

// A call of entry on behalf of an operation whose stop count is since, or
// of its own (null) that begins when it is let go. Only a held call waits,
// but for a poll; the result tells whether it was held.
bool Call(const char* entry, const std::uint64_t* since, std::chrono::milliseconds wait, bool waitsUnheld) {
  std::unique_lock<std::mutex> lock(gHeld.mutex);
  const bool held = HoldIfChosen(lock, entry);
  if (held || waitsUnheld) WaitUnlessStopped(lock, since != nullptr ? *since : gHeld.stops, wait);
  return held;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void HeldQClient_HoldNext(const char* entry) {
  const std::lock_guard<std::mutex> lock(gHeld.mutex);
  gHeld.holdEntry = entry;
  gHeld.lastWait = HeldQClientWait{};
}

__attribute__((visibility("default"))) bool HeldQClient_AwaitHeld(int timeoutMs) {
  std::unique_lock<std::mutex> lock(gHeld.mutex);
  return gHeld.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return gHeld.holding; });
}

__attribute__((visibility("default"))) void HeldQClient_Let() {
  const std::lock_guard<std::mutex> lock(gHeld.mutex);
  gHeld.let = true;
  gHeld.changed.notify_all();
}

__attribute__((visibility("default"))) bool HeldQClient_AwaitWait(int timeoutMs) {
  std::unique_lock<std::mutex> lock(gHeld.mutex);
  return gHeld.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return gHeld.lastWait.begun; });
}

__attribute__((visibility("default"))) HeldQClientWait HeldQClient_LastWait() {
  const std::lock_guard<std::mutex> lock(gHeld.mutex);
  return gHeld.lastWait;
}

// A held connect finds no relay; any other connects at once.
int Connect(const void*, const void*, const void*, const void*) {
  return Call("Connect", nullptr, kHeldQClientWaitBound, false) ? 2 : 0;
}

int ConnectSince(const void*, const void*, const void*, const void*, uint64_t stopCount) {
  return Call("Connect", &stopCount, kHeldQClientWaitBound, false) ? 2 : 0;
}

void PollNetwork(int32_t ms) { Call("PollNetwork", nullptr, std::chrono::milliseconds(ms), true); }

void PollNetworkSince(int32_t ms, uint64_t stopCount) {
  Call("PollNetwork", &stopCount, std::chrono::milliseconds(ms), true);
}

// A held send finds a peer that never reads; any other is written at once.
void SendPacketTo(const void*, int32_t, int32_t, const void*) {
  Call("SendPacketTo", nullptr, kHeldQClientWaitBound, false);
}

void SendPacketToSince(const void*, int32_t, int32_t, const void*, uint64_t stopCount) {
  Call("SendPacketTo", &stopCount, kHeldQClientWaitBound, false);
}

bool ReadPacketFromClient(const void*, void*, int32_t*) { return false; }
bool CheckForClient(const void*) { return false; }
void ClearAllPackets(void) {}
void Disconnect(void) {}
int32_t CountClientPackets(const void*) { return 0; }
void RequestDataFrom(const void*) {}
bool GetNextRequest(char*, int32_t) { return false; }

void InterruptWaits(void) {
  const std::lock_guard<std::mutex> lock(gHeld.mutex);
  ++gHeld.stops;
  gHeld.changed.notify_all();
}

uint64_t StopCount(void) {
  const std::lock_guard<std::mutex> lock(gHeld.mutex);
  return gHeld.stops;
}

}  // extern "C"
