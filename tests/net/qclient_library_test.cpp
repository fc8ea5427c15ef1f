// QClient.so through its ten C entry points, against the relay and an
// in-process client.
#include <cstring>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "QClient.h"
#include "RelayHarness.h"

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

  bool Complete() const {
    return Connect && PollNetwork && CheckForClient && ReadPacketFromClient && SendPacketTo && ClearAllPackets &&
           Disconnect && CountClientPackets && RequestDataFrom && GetNextRequest;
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
