// A stand-in for the network library that records every call the plug-in
// makes and delivers packets the test queued. The tests reach its state
// through FakeQClientState(), found with dlsym in the same loaded library
// that the plug-in uses.
#ifndef OLVEN_TESTS_NET_FAKEQCLIENT_H
#define OLVEN_TESTS_NET_FAKEQCLIENT_H

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct FakeCall {
  std::string entry;
  // PollNetwork's ms, SendPacketTo's mode, or the length word that
  // ReadPacketFromClient found on entry.
  std::int32_t number = 0;
  std::vector<std::uint8_t> packet;  // what SendPacketTo was handed
  const void* args[4] = {};          // Connect's four arguments; the peer first for the others
  std::chrono::steady_clock::time_point at;
};

struct FakeIncoming {
  std::string peer;
  std::vector<std::uint8_t> bytes;
  int availableAfterPolls = 0;  // the number of PollNetwork calls before it can be read
};

struct FakeQClient {
  std::vector<FakeCall> calls;
  std::deque<FakeIncoming> incoming;
  int connectResult = 0;
  int polls = 0;

  void Reset() { *this = FakeQClient{}; }
  std::vector<const FakeCall*> CallsTo(const std::string& entry) const {
    std::vector<const FakeCall*> found;
    for (const FakeCall& call : calls)
      if (call.entry == entry) found.push_back(&call);
    return found;
  }
};

using FakeQClientStateProc = FakeQClient* (*)();
// The calls of PollNetwork since the fake was loaded: a test reads it on its
// own thread to see that the plug-in waits in a call on another one.
using FakeQClientPollCountProc = long (*)();

#endif
