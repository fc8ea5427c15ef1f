// QClient.so through its ten C entry points, against the relay and an
// in-process client.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <thread>

#include <gtest/gtest.h>

#include "FiguresMeasurable.h"
#include "QClient.h"
#include "RelayHarness.h"
#include "support/WaitFor.h"

namespace {

struct QClientLibrary {
  void* handle = ::dlopen(OLVEN_BIN_DIR "/QClient.so", RTLD_NOW | RTLD_LOCAL);
  template <typename Proc>
  Proc Find(const char* name) const {
    return handle == nullptr ? nullptr : reinterpret_cast<Proc>(::dlsym(handle, name));
  }
  QClientConnectProc Connect = Find<QClientConnectProc>("Connect");
  QClientPollNetworkProc PollNetwork = Find<QClientPollNetworkProc>("PollNetwork");
  QClientCheckForClientProc CheckForClient = Find<QClientCheckForClientProc>("CheckForClient");
  QClientReadPacketFromClientProc ReadPacketFromClient =
      Find<QClientReadPacketFromClientProc>("ReadPacketFromClient");
  QClientSendPacketToProc SendPacketTo = Find<QClientSendPacketToProc>("SendPacketTo");
  QClientClearAllPacketsProc ClearAllPackets = Find<QClientClearAllPacketsProc>("ClearAllPackets");
  QClientDisconnectProc Disconnect = Find<QClientDisconnectProc>("Disconnect");
  QClientCountClientPacketsProc CountClientPackets = Find<QClientCountClientPacketsProc>("CountClientPackets");
  QClientRequestDataFromProc RequestDataFrom = Find<QClientRequestDataFromProc>("RequestDataFrom");
  QClientGetNextRequestProc GetNextRequest = Find<QClientGetNextRequestProc>("GetNextRequest");
  QClientInterruptWaitsProc InterruptWaits = Find<QClientInterruptWaitsProc>("InterruptWaits");

  bool Complete() const {
    return Connect && PollNetwork && CheckForClient && ReadPacketFromClient && SendPacketTo && ClearAllPackets &&
           Disconnect && CountClientPackets && RequestDataFrom && GetNextRequest && InterruptWaits;
  }
  // Polls until a packet from peer waits, for at most five seconds.
  bool Await(const char* peer) const {
    for (int i = 0; i < 500 && !CheckForClient(peer); ++i) PollNetwork(10);
    return CheckForClient(peer);
  }
};

class QClientLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Complete()) << ::dlerror();
    ASSERT_EQ(lib.Connect(relay.Address().c_str(), "lib", nullptr, nullptr), 0);
    ASSERT_EQ(peer.Connect(relay.Address(), "peer"), qnet::kConnected);
  }
  void TearDown() override {
    if (lib.Complete()) lib.Disconnect();
  }

  RelayThread relay;
  QClientLibrary lib;
  qnet::QnetClient peer;
};

TEST_F(QClientLibraryTest, SendsAndReadsPacketsByPeerName) {
  const char packet[] = "twelve bytes";
  lib.SendPacketTo(packet, 12, 1, "peer");
  EXPECT_EQ(TakeNext(peer, "lib"), Bytes("twelve bytes"));

  ASSERT_TRUE(peer.Send("lib", "first", 5));
  ASSERT_TRUE(peer.Send("lib", "second", 6));
  ASSERT_TRUE(lib.Await("peer"));
  for (int i = 0; i < 500 && lib.CountClientPackets("peer") < 2; ++i) lib.PollNetwork(10);
  EXPECT_EQ(lib.CountClientPackets("peer"), 2);

  char buffer[16] = {};
  std::int32_t length = sizeof buffer;
  ASSERT_TRUE(lib.ReadPacketFromClient("peer", buffer, &length));
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::string(buffer, 5), "first");
  // The length word on entry is the room in the buffer: never more is written.
  std::memset(buffer, '.', sizeof buffer);
  length = 3;
  ASSERT_TRUE(lib.ReadPacketFromClient("peer", buffer, &length));
  EXPECT_EQ(length, 6);
  EXPECT_EQ(std::string(buffer, 4), "sec.");
  EXPECT_FALSE(lib.ReadPacketFromClient("peer", buffer, &length));
  EXPECT_FALSE(lib.CheckForClient("peer"));
}

TEST_F(QClientLibraryTest, RequestsAndClearing) {
  lib.RequestDataFrom("peer");
  std::string asker;
  for (int i = 0; i < 500 && !peer.TakeRequest(asker); ++i) peer.Poll(10);
  EXPECT_EQ(asker, "lib");

  ASSERT_TRUE(peer.SendRequest("lib"));
  ASSERT_TRUE(peer.Send("lib", "x", 1));
  ASSERT_TRUE(lib.Await("peer"));
  char name[3];
  ASSERT_TRUE(lib.GetNextRequest(name, sizeof name));
  EXPECT_STREQ(name, "pe");  // cut to fit, still terminated
  EXPECT_FALSE(lib.GetNextRequest(name, sizeof name));

  lib.ClearAllPackets();
  EXPECT_EQ(lib.CountClientPackets("peer"), 0);
}

// How long one call takes.
template <typename Call>
std::chrono::microseconds Timed(Call call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

TEST_F(QClientLibraryTest, PollsOfACallerThatWaitsNeverWaitLongerThanAsked) {
  char buffer[8];
  std::vector<std::chrono::microseconds> polls;
  for (int i = 0; i < 25; ++i) {
    std::int32_t length = sizeof buffer;
    ASSERT_FALSE(lib.ReadPacketFromClient("peer", buffer, &length));
    polls.push_back(Timed([&] { lib.PollNetwork(1); }));
  }
  // The fastest of the later polls: a poll that waited longer than its
  // millisecond every time would be well above this, even on a busy machine.
  const auto fastest = *std::min_element(polls.begin() + 5, polls.end());
  if (kFiguresMeasurable) {
    EXPECT_LT(fastest, std::chrono::milliseconds(10)) << fastest.count() << " us";
  }
}

TEST_F(QClientLibraryTest, PollsBetweenPacketsThatAreThereDoNotWait) {
  constexpr int kPackets = 50;
  for (int i = 0; i < kPackets; ++i) ASSERT_TRUE(peer.Send("lib", &i, sizeof i));
  // The last one is there once the count says so.
  for (int i = 0; i < 500 && lib.CountClientPackets("peer") < kPackets; ++i) lib.PollNetwork(10);
  ASSERT_EQ(lib.CountClientPackets("peer"), kPackets);
  const auto taken = Timed([&] {
    for (int i = 0; i < kPackets; ++i) {
      int value = -1;
      std::int32_t length = sizeof value;
      lib.PollNetwork(10);  // as the plug-in polls before each read
      ASSERT_TRUE(lib.ReadPacketFromClient("peer", &value, &length));
      ASSERT_EQ(value, i);
    }
  });
  // Microseconds each; a wait of even 5 ms per poll passes the bound.
  if (kFiguresMeasurable) {
    EXPECT_LT(taken, std::chrono::milliseconds(250)) << taken.count() << " us";
  }
}

TEST_F(QClientLibraryTest, InterruptWaitsEndsTheWaitsInProgressAndNothingLater) {
  char buffer[8];
  std::int32_t length = sizeof buffer;
  ASSERT_FALSE(lib.ReadPacketFromClient("peer", buffer, &length));
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    lib.PollNetwork(60000);
    returned = true;
  });
  // Nothing tells when the poll has begun, so the interrupts go on until it
  // returns, which it does by itself only after a minute.
  StopUntilReturned(lib.InterruptWaits, returned, "a poll of a minute");
  waiter.join();

  // The calls after it wait and send as usual.
  length = sizeof buffer;
  ASSERT_FALSE(lib.ReadPacketFromClient("peer", buffer, &length));
  EXPECT_GE(Timed([&] { lib.PollNetwork(200); }), std::chrono::milliseconds(190));
  lib.SendPacketTo("after", 5, 1, "peer");
  EXPECT_EQ(TakeNext(peer, "lib"), Bytes("after"));
  ASSERT_TRUE(peer.Send("lib", "answer", 6));
  ASSERT_TRUE(lib.Await("peer"));
}

TEST_F(QClientLibraryTest, UnusableArgumentsAreIgnored) {
  char overlong[200];
  std::memset(overlong, 'p', sizeof overlong - 1);
  overlong[sizeof overlong - 1] = '\0';
  std::int32_t length = 4;
  char buffer[4];
  lib.SendPacketTo("data", 4, 1, nullptr);
  lib.SendPacketTo("data", 4, 1, overlong);
  lib.SendPacketTo("data", -4, 1, "peer");
  lib.SendPacketTo(nullptr, 4, 1, "peer");
  EXPECT_FALSE(lib.ReadPacketFromClient(nullptr, buffer, &length));
  EXPECT_FALSE(lib.ReadPacketFromClient("peer", buffer, nullptr));
  EXPECT_FALSE(lib.CheckForClient(overlong));
  EXPECT_EQ(lib.CountClientPackets(nullptr), 0);
  EXPECT_FALSE(lib.GetNextRequest(nullptr, 8));
  EXPECT_FALSE(lib.GetNextRequest(buffer, 0));
  lib.RequestDataFrom(nullptr);
  EXPECT_NE(lib.Connect(nullptr, "x", nullptr, nullptr), 0);
  EXPECT_NE(lib.Connect(relay.Address().c_str(), nullptr, nullptr, nullptr), 0);
  // The failed connects closed the connection; a new one works again.
  ASSERT_EQ(lib.Connect(relay.Address().c_str(), "lib2", nullptr, nullptr), 0);
  lib.SendPacketTo("fine", 4, 1, "peer");
  EXPECT_EQ(TakeNext(peer, "lib2"), Bytes("fine"));
}

}  // namespace
