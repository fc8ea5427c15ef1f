// The QClient entry points over the process's one connection.
#define QCLIENT_BUILDING_LIBRARY
#include "QClient.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "QnetClient.h"

namespace {

static_assert(QCLIENT_MAX_PACKET_SIZE == qnet::kMaxPacketSize, "the largest packet, as QClient.h states it");

qnet::QnetClient& Client() {
  static qnet::QnetClient client;
  return client;
}

// Whether the caller waits for something to arrive: its last call took
// nothing. Written and read by the one caller, in the calls below.
bool gCallerWaits = false;

// Notes what a call found and hands its result back.
template <typename Result>
Result Looked(Result result, bool tookSomething) {
  gCallerWaits = !tookSomething;
  return result;
}

// A name given as a C text; reads no further than one byte past the
// longest valid name, and yields "" (never a valid name) otherwise.
std::string NameFrom(const void* text) {
  if (text == nullptr) return {};
  const char* chars = static_cast<const char*>(text);
  const std::size_t length = ::strnlen(chars, qnet::kMaxNameLength + 1);
  return length > qnet::kMaxNameLength ? std::string() : std::string(chars, length);
}

std::string AddressFrom(const void* text) {
  constexpr std::size_t kMaxAddressLength = 1024;
  if (text == nullptr) return {};
  const char* chars = static_cast<const char*>(text);
  return std::string(chars, ::strnlen(chars, kMaxAddressLength));
}

}  // namespace

extern "C" {

// Each plain call is its own operation: the stops that count for it are
// those after it began.
int Connect(const void* address, const void* name, const void* unused3, const void* unused4) {
  return ConnectSince(address, name, unused3, unused4, StopCount());
}

int ConnectSince(const void* address, const void* name, const void*, const void*, uint64_t stopCount) {
  gCallerWaits = false;
  return Client().Connect(AddressFrom(address), NameFrom(name), Client().MarkSince(stopCount));
}

void PollNetwork(int32_t ms) { PollNetworkSince(ms, StopCount()); }

void PollNetworkSince(int32_t ms, uint64_t stopCount) {
  // Only a caller that found nothing is kept waiting: one that polls before
  // it reads, or between the packets it takes, gets on at once.
  Client().Poll(gCallerWaits ? ms : 0, Client().MarkSince(stopCount));
  gCallerWaits = false;
}

bool CheckForClient(const void* peer) { return Looked(Client().CountPackets(NameFrom(peer)) > 0, false); }

bool ReadPacketFromClient(const void* peer, void* buffer, int32_t* length) {
  if (length == nullptr) return Looked(false, false);
  const std::size_t capacity = buffer == nullptr ? 0 : static_cast<std::size_t>(std::max(*length, 0));
  std::size_t size = 0;
  if (!Client().TakePacket(NameFrom(peer), buffer, capacity, size)) return Looked(false, false);
  *length = static_cast<int32_t>(size);  // packets never exceed qnet::kMaxPacketSize
  return Looked(true, true);
}

void SendPacketTo(const void* packet, int32_t length, int32_t mode, const void* peer) {
  SendPacketToSince(packet, length, mode, peer, StopCount());
}

void SendPacketToSince(const void* packet, int32_t length, int32_t, const void* peer, uint64_t stopCount) {
  gCallerWaits = false;
  if (length < 0) return;
  Client().Send(NameFrom(peer), packet, static_cast<std::size_t>(length), Client().MarkSince(stopCount));
}

void ClearAllPackets(void) {
  gCallerWaits = false;
  Client().ClearPackets();
}

void Disconnect(void) {
  gCallerWaits = false;
  Client().Disconnect();
}

int32_t CountClientPackets(const void* peer) {
  return Looked(static_cast<int32_t>(Client().CountPackets(NameFrom(peer))), false);
}

void RequestDataFrom(const void* peer) {
  gCallerWaits = false;
  Client().SendRequest(NameFrom(peer));
}

bool GetNextRequest(char* buffer, int32_t length) {
  if (buffer == nullptr || length <= 0) return Looked(false, false);
  std::string peer;
  if (!Client().TakeRequest(peer)) return Looked(false, false);
  const std::size_t copied = std::min(peer.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(buffer, peer.data(), copied);
  buffer[copied] = '\0';
  return Looked(true, true);
}

void InterruptWaits(void) { Client().InterruptWaits(); }

uint64_t StopCount(void) { return Client().StopCount(); }

}  // extern "C"
