// The fake network library; see FakeQClient.h. Built once with all ten
// entry points and once (FAKE_QCLIENT_PARTIAL) without the two that send
// and receive packets.
#define QCLIENT_BUILDING_LIBRARY
#include "QClient.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "FakeQClient.h"

namespace {

// Shared by every entry point below and handed to tests through FakeQClientState, so a test reads
// the recorded calls and sets up results and incoming packets in the same object.
FakeQClient gFake;
// Kept apart from gFake.polls as an atomic, so FakeQClientPollCount can be read from another
// thread while a poll is under way.
std::atomic<long> gPollCount{0};

// A plug-in that waits forever would hang the test run; end it loudly.
constexpr int kPollsBeforeGivingUp = 20000;

// The returned reference lets a caller fill more fields of the call it just recorded, such as the
// other arguments or the packet bytes, before another call is recorded.
FakeCall& Record(const char* entry, std::int32_t number = 0, const void* first = nullptr) {
  FakeCall call;
  call.entry = entry;
  call.number = number;
  call.args[0] = first;
  call.at = std::chrono::steady_clock::now();
  gFake.calls.push_back(std::move(call));
  return gFake.calls.back();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) FakeQClient* FakeQClientState() { return &gFake; }
__attribute__((visibility("default"))) long FakeQClientPollCount() { return gPollCount.load(); }

int Connect(const void* a1, const void* a2, const void* a3, const void* a4) {
  FakeCall& call = Record("Connect");
  call.args[0] = a1;
  call.args[1] = a2;
  call.args[2] = a3;
  call.args[3] = a4;
  return gFake.connectResult;
}

void PollNetwork(int32_t ms) {
  Record("PollNetwork", ms);
  ++gPollCount;
  // Like the real library, a poll passes time.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // Each poll also sleeps ms, so the abort after 20000 polls ends a wait that would otherwise
  // never return.
  if (++gFake.polls > kPollsBeforeGivingUp) {
    std::fputs("fake QClient: the plug-in waited for a packet that never comes\n", stderr);
    std::abort();
  }
}

bool CheckForClient(const void* peer) {
  Record("CheckForClient", 0, peer);
  return false;
}

#ifndef FAKE_QCLIENT_PARTIAL
bool ReadPacketFromClient(const void* peer, void* buffer, int32_t* length) {
  // The call records the buffer's capacity, before *length is overwritten with the packet's size.
  Record("ReadPacketFromClient", *length, peer);
  const auto ready = std::find_if(gFake.incoming.begin(), gFake.incoming.end(), [&](const FakeIncoming& p) {
    return p.peer == static_cast<const char*>(peer) && p.availableAfterPolls <= gFake.polls;
  });
  if (ready == gFake.incoming.end()) return false;
  // A negative capacity counts as zero, and the packet is removed even when only part of it fits.
  // A 10-byte packet read into a 4-byte buffer copies 4 bytes, sets *length to 10 and returns
  // true.
  const std::size_t copied = std::min(static_cast<std::size_t>(std::max(*length, 0)), ready->bytes.size());
  if (copied > 0) std::memcpy(buffer, ready->bytes.data(), copied);
  *length = static_cast<int32_t>(ready->bytes.size());
  gFake.incoming.erase(ready);
  return true;
}

void SendPacketTo(const void* packet, int32_t length, int32_t mode, const void* peer) {
  // The mode is stored as the call's number, and the sent bytes are copied because the caller's
  // buffer may change after the call returns.
  FakeCall& call = Record("SendPacketTo", mode, peer);
  const auto* bytes = static_cast<const std::uint8_t*>(packet);
  call.packet.assign(bytes, bytes + length);
}
#endif

// These entries only record the call and give a fixed answer: no packets, no requests and no
// client found.
void ClearAllPackets(void) { Record("ClearAllPackets"); }
void Disconnect(void) { Record("Disconnect"); }
int32_t CountClientPackets(const void* peer) {
  Record("CountClientPackets", 0, peer);
  return 0;
}
void RequestDataFrom(const void* peer) { Record("RequestDataFrom", 0, peer); }
bool GetNextRequest(char*, int32_t length) {
  Record("GetNextRequest", length);
  return false;
}

}  // extern "C"
