// The QClient entry points over the process's one connection.
#define QCLIENT_BUILDING_LIBRARY
#include "QClient.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "QnetClient.h"

namespace {

qnet::QnetClient& Client() {
  static qnet::QnetClient client;
  return client;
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

int Connect(const void* address, const void* name, const void*, const void*) {
  return Client().Connect(AddressFrom(address), NameFrom(name));
}

void PollNetwork(int32_t ms) { Client().Poll(ms); }

bool CheckForClient(const void* peer) { return Client().CountPackets(NameFrom(peer)) > 0; }

bool ReadPacketFromClient(const void* peer, void* buffer, int32_t* length) {
  if (length == nullptr) return false;
  const std::size_t capacity = buffer == nullptr ? 0 : static_cast<std::size_t>(std::max(*length, 0));
  std::size_t size = 0;
  if (!Client().TakePacket(NameFrom(peer), buffer, capacity, size)) return false;
  *length = static_cast<int32_t>(size);  // packets never exceed qnet::kMaxPacketSize
  return true;
}

void SendPacketTo(const void* packet, int32_t length, int32_t, const void* peer) {
  if (length < 0) return;
  Client().Send(NameFrom(peer), packet, static_cast<std::size_t>(length));
}

void ClearAllPackets(void) { Client().ClearPackets(); }

void Disconnect(void) { Client().Disconnect(); }

int32_t CountClientPackets(const void* peer) {
  return static_cast<int32_t>(Client().CountPackets(NameFrom(peer)));
}

void RequestDataFrom(const void* peer) { Client().SendRequest(NameFrom(peer)); }

bool GetNextRequest(char* buffer, int32_t length) {
  if (buffer == nullptr || length <= 0) return false;
  std::string peer;
  if (!Client().TakeRequest(peer)) return false;
  const std::size_t copied = std::min(peer.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(buffer, peer.data(), copied);
  buffer[copied] = '\0';
  return true;
}

void InterruptWaits(int32_t raised) { Client().InterruptWaits(raised != 0); }

}  // extern "C"
