// Hostile clients against qnet-relay and QClient: floods, readers that never
// read, packets left half-sent, hundreds of connections and clients that
// never speak. Each time the well-behaved clients keep working, and the
// memory that the relay and the client hold stays within their bounds.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "PipeQueue.h"
#include "RelayHarness.h"
#include "support/FiguresMeasurable.h"

namespace {

using qnet::MessageType;
using qnet::QnetClient;

// The relay's own memory beyond its queues: the program, its libraries and
// a few KiB per client. Its queues live in pipes of the kernel, at most
// PipeQueue::kWantedCapacity per client.
constexpr std::size_t kRelayResidentBoundKiB = 32 * 1024;

struct Pair {
  QnetClient alice;
  QnetClient bob;
  explicit Pair(const std::string& address) {
    EXPECT_EQ(alice.Connect(address, "alice"), qnet::kConnected);
    EXPECT_EQ(bob.Connect(address, "bob"), qnet::kConnected);
  }
  void ExpectWorking() {
    ExpectDelivered(alice, "alice", bob, "bob", Bytes("still there?"));
    ExpectDelivered(bob, "bob", alice, "alice", Bytes("yes"));
  }
};

void ExpectRelayWithinBound(const RelayProgram& relay) {
  if (!kFiguresMeasurable) return;
  const std::size_t peak = relay.PeakResidentKiB();
  EXPECT_GT(peak, 0u);
  EXPECT_LT(peak, kRelayResidentBoundKiB) << "the relay's peak resident memory, KiB";
}

TEST(RelayHostileTest, FloodsAtReadersThatNeverReadHoldTheFloodersBackAndNobodyElse) {
  RelayProgram relay;
  Pair pair(relay.Address());
  constexpr int kVictims = 8;
  std::vector<std::unique_ptr<RawConnection>> victims;
  std::vector<std::unique_ptr<RawConnection>> flooders;
  for (int i = 0; i < kVictims; ++i) victims.push_back(Registered(relay.Port(), "slow" + std::to_string(i)));
  // Eight floods of 1 MiB packets, one of empty packets, one at nobody, and
  // twenty packets of 16 MiB begun and never finished.
  const std::vector<std::uint8_t> block(1 << 20, 0x5a);
  std::vector<std::vector<std::uint8_t>> floods;
  for (int i = 0; i < kVictims; ++i)
    floods.push_back(Encoded(MessageType::Data, "slow" + std::to_string(i), block));
  floods.push_back(Encoded(MessageType::Data, "slow0"));
  floods.push_back(Encoded(MessageType::Data, "nobody", block));
  for (std::size_t i = 0; i < floods.size(); ++i) flooders.push_back(Registered(relay.Port(), "flood" + std::to_string(i)));
  std::vector<std::unique_ptr<RawConnection>> halfSent;
  for (int i = 0; i < 20; ++i) {
    halfSent.push_back(Registered(relay.Port(), "half" + std::to_string(i)));
    std::vector<std::uint8_t> begun(qnet::kMaxHeaderSize);
    begun.resize(qnet::EncodeHeader(begun.data(), MessageType::Data, "slow" + std::to_string(i % kVictims),
                                    qnet::kMaxPacketSize));
    begun.insert(begun.end(), 256 * 1024, 0x33);
    halfSent.back()->Flood(begun, std::chrono::milliseconds(1));
  }

  std::vector<std::thread> threads;
  std::atomic<std::size_t> flooded{0};
  for (std::size_t i = 0; i < floods.size(); ++i)
    threads.emplace_back([&, i] { flooded += flooders[i]->Flood(floods[i], std::chrono::milliseconds(1500)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pair.ExpectWorking();
  for (std::thread& thread : threads) thread.join();
  pair.ExpectWorking();
  EXPECT_GT(flooded.load(), std::size_t{4} << 20);
  ExpectRelayWithinBound(relay);
}

TEST(RelayHostileTest, ThreeHundredClientsAreEachAnsweredAndTheOthersKeepWorking) {
  RelayProgram relay;
  Pair pair(relay.Address());
  std::vector<std::unique_ptr<RawConnection>> crowd;
  for (int i = 0; i < 300; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(relay.Port()));
    ASSERT_TRUE(crowd.back()->IsOpen());
    crowd.back()->Write(Encoded(MessageType::Hello, "crowd" + std::to_string(i)));
  }
  int welcomed = 0;
  int refused = 0;
  for (auto& connection : crowd) {
    const auto reply = connection->Read(qnet::kFixedHeaderSize);
    ASSERT_EQ(reply.size(), qnet::kFixedHeaderSize);
    if (reply[4] == static_cast<std::uint8_t>(MessageType::Welcome)) ++welcomed;
    if (reply[4] == static_cast<std::uint8_t>(MessageType::Refused)) ++refused;
  }
  EXPECT_EQ(welcomed, 256 - 2);  // the pair holds two of the slots
  EXPECT_EQ(refused, 300 - welcomed);
  pair.ExpectWorking();

  // A slot frees as soon as its connection closes.
  crowd.front().reset();
  QnetClient late;
  EXPECT_EQ(ConnectOnceFree(late, relay.Address(), "late"), qnet::kConnected);
  ExpectDelivered(late, "late", pair.bob, "bob", Bytes("made it"));
  ExpectRelayWithinBound(relay);
}

TEST(RelayHostileTest, ClientsThatNeverSayHelloAreLetGoAndTheirSlotsFreed) {
  qnet::RelayConfig config;
  config.maxClients = 4;
  config.helloTimeoutMs = 200;
  RelayThread relay(config);
  Pair pair(relay.Address());
  RawConnection silent1(relay.Port());
  RawConnection silent2(relay.Port());
  // The relay is full: a newcomer is told so at once.
  QnetClient newcomer;
  EXPECT_EQ(newcomer.Connect(relay.Address(), "carol"), qnet::kNotAccepted);
  EXPECT_TRUE(silent1.ClosedByPeerWithin(std::chrono::seconds(5)));
  EXPECT_TRUE(silent2.ClosedByPeerWithin(std::chrono::seconds(5)));
  EXPECT_EQ(newcomer.Connect(relay.Address(), "carol"), qnet::kConnected);
  pair.ExpectWorking();
}

TEST(RelayHostileTest, SilentClientIsLetGoAfterTheKeepAliveTimeButAnIdleQClientStays) {
  qnet::RelayConfig config;
  config.keepAliveMs = 300;
  RelayThread relay(config);
  Pair pair(relay.Address());
  auto mute = Registered(relay.Port(), "mute");
  EXPECT_TRUE(mute->ClosedByPeerWithin(std::chrono::seconds(5)));
  // The pair made no call for all that time; their keep-alives kept them.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  pair.ExpectWorking();
}

TEST(RelayHostileTest, PacketHalfSentByAClientThatVanishesNeverReachesItsReceiver) {
  RelayThread relay;
  Pair pair(relay.Address());
  {
    auto quitter = Registered(relay.Port(), "quitter");
    std::vector<std::uint8_t> begun(qnet::kMaxHeaderSize);
    begun.resize(qnet::EncodeHeader(begun.data(), MessageType::Data, "bob", 100000));
    begun.insert(begun.end(), 5000, 0x44);
    quitter->Write(begun);
  }
  // bob's stream stays in step: the cut packet is dropped, the next arrives.
  ExpectDelivered(pair.alice, "alice", pair.bob, "bob", Bytes("after the quitter"));
  EXPECT_EQ(pair.bob.CountPackets("quitter"), 0u);
}

// Here the relay serves on a thread of the test program, which does not
// ignore SIGPIPE: bytes for a reader that has hung up must cost only that
// reader. Each reader takes in all it gets and hangs up in mid-stream.
TEST(RelayHostileTest, AReaderThatHangsUpInMidStreamCostsOnlyItself) {
  RelayThread relay;
  Pair pair(relay.Address());
  auto flooder = Registered(relay.Port(), "flooder");
  for (int round = 0; round < 5; ++round) {
    const std::string name = "quitter" + std::to_string(round);
    auto quitter = Registered(relay.Port(), name);
    std::thread flood([&] { flooder->Flood(Encoded(MessageType::Data, name, Bytes("x")), std::chrono::milliseconds(200)); });
    quitter->Drain(std::chrono::milliseconds(100));
    quitter.reset();
    flood.join();
  }
  pair.ExpectWorking();
}

TEST(RelayHostileTest, ZeroLengthFloodFillsAQClientOnlyToItsBound) {
  RelayThread relay;
  Pair pair(relay.Address());
  QnetClient sink;
  ASSERT_EQ(sink.Connect(relay.Address(), "sink"), qnet::kConnected);
  const std::size_t before = StatusKiB(0, "VmRSS");
  auto flooder = Registered(relay.Port(), "zeros");
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    flooder->Flood(Encoded(MessageType::Data, "sink"), std::chrono::milliseconds(1000));
    flooding = false;
  });
  // The sink takes in all it may and nothing of it: past its bound it stops
  // reading, and the relay holds the flooder back.
  while (flooding.load()) {
    sink.Poll(10);
    ASSERT_LE(sink.QueuedBytes(), QnetClient::kMaxQueuedBytes);
  }
  flood.join();
  EXPECT_GT(sink.QueuedBytes(), 0u);
  if (kFiguresMeasurable) {
    EXPECT_LT(StatusKiB(0, "VmRSS"), before + 48 * 1024) << "KiB, from " << before;
  }
  pair.ExpectWorking();
  // What waits is all there, in order, once the sink reads.
  std::uint8_t none[1];
  std::size_t size = 1;
  ASSERT_TRUE(sink.TakePacket("zeros", none, sizeof none, size));
  EXPECT_EQ(size, 0u);
}

}  // namespace
