// QnetClient and the relay on loopback: delivery, naming, and a relay that
// keeps serving well-behaved clients while others misbehave.
#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "RelayHarness.h"

namespace {

using qnet::MessageType;
using qnet::QnetClient;

// Two clients named "alice" and "bob" on one relay, shared by most tests here. ExpectWorking sends
// one packet each way, so a test can show that whatever it did before left both directions usable.
struct Pair {
  QnetClient alice;
  QnetClient bob;
  explicit Pair(const RelayThread& relay) {
    // EXPECT rather than ASSERT: a failed connect is reported, and construction still finishes, so
    // the test's own checks fail after it.
    EXPECT_EQ(alice.Connect(relay.Address(), "alice"), qnet::kConnected);
    EXPECT_EQ(bob.Connect(relay.Address(), "bob"), qnet::kConnected);
  }
  void ExpectWorking() {
    ExpectDelivered(alice, "alice", bob, "bob", Bytes("still there?"));
    ExpectDelivered(bob, "bob", alice, "alice", Bytes("yes"));
  }
};

// The first packet is 8 + 4 * 640 * 480 = 1,228,808 bytes. It is filled with i * 31 + 7 truncated
// to a byte, so a lost, doubled or shifted byte shows as a mismatch. The empty packet in the list
// checks that a zero-length packet is delivered as a packet and not skipped.
TEST(RelayTest, TwoClientsExchangePacketsInOrderAndIntact) {
  RelayThread relay;
  Pair pair(relay);
  std::vector<std::uint8_t> frame(8 + 4 * 640 * 480);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 31 + 7);
  const std::vector<std::vector<std::uint8_t>> packets{frame, Bytes("abcd"), {}, Bytes("last")};
  for (const auto& packet : packets) ASSERT_TRUE(pair.alice.Send("bob", packet.data(), packet.size()));
  // The packets are taken in the order they were sent, so reordering fails here as well as
  // corruption.
  for (const auto& packet : packets) EXPECT_EQ(TakeNext(pair.bob, "alice"), packet);
  // Nothing may be left over once the four are taken: no duplicates, no stray pieces.
  EXPECT_EQ(pair.bob.CountPackets("alice"), 0u);
  ExpectDelivered(pair.bob, "bob", pair.alice, "alice", Bytes("reply"));
}

// Alice sends first, yet bob takes carol's packet first. This shows that packets are held per
// sender name and not in one shared arrival order.
TEST(RelayTest, PacketsWaitInOneQueuePerSender) {
  RelayThread relay;
  Pair pair(relay);
  QnetClient carol;
  ASSERT_EQ(carol.Connect(relay.Address(), "carol"), qnet::kConnected);
  ASSERT_TRUE(pair.alice.Send("bob", "from alice", 10));
  ASSERT_TRUE(carol.Send("bob", "from carol", 10));
  EXPECT_EQ(TakeNext(pair.bob, "carol"), Bytes("from carol"));
  EXPECT_EQ(TakeNext(pair.bob, "alice"), Bytes("from alice"));
}

// TakePacket copies at most 4 bytes, so buffer[4] keeps its '-' and the terminator stays. It still
// reports the full size of 10. The packet is consumed even though it was cut, so the second
// TakePacket finds nothing.
TEST(RelayTest, PacketLargerThanTheCallersBufferIsCutAndReportsItsSize) {
  RelayThread relay;
  Pair pair(relay);
  ASSERT_TRUE(pair.alice.Send("bob", "0123456789", 10));
  // Waiting here first means the cut is what is tested, not the arrival timing.
  ASSERT_TRUE(AwaitPacket(pair.bob, "alice"));
  char buffer[6] = "-----";
  std::size_t size = 0;
  ASSERT_TRUE(pair.bob.TakePacket("alice", buffer, 4, size));
  EXPECT_EQ(size, 10u);
  EXPECT_STREQ(buffer, "0123-");
  EXPECT_FALSE(pair.bob.TakePacket("alice", buffer, 4, size));
}

// Whatever the caller does first with a large packet that has arrived, the
// stream stays in step.
enum class FirstStep { Take, PollAgain, TakeIntoSmallBuffer, Clear };

class LargePacketTest : public ::testing::TestWithParam<FirstStep> {};

// 600 KiB is 614,400 bytes. The term i / 251 stops the byte pattern from repeating every 256
// bytes, so a piece that is misplaced by a multiple of 256 still differs. Every branch must leave
// alice's queue empty, and the following "next" packet must still arrive. That shows the stream
// from the relay stayed aligned.
TEST_P(LargePacketTest, ArrivesWholeOrIsDroppedAndTheNextOneFollows) {
  RelayThread relay;
  Pair pair(relay);
  std::vector<std::uint8_t> large(600 * 1024);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  ASSERT_TRUE(pair.alice.Send("bob", large.data(), large.size()));
  ASSERT_TRUE(AwaitPacket(pair.bob, "alice"));
  // The large packet counts as one once it is there, however many pieces carried it.
  EXPECT_EQ(pair.bob.CountPackets("alice"), 1u);
  switch (GetParam()) {
    case FirstStep::Take:
      EXPECT_EQ(TakeNext(pair.bob, "alice"), large);
      break;
    case FirstStep::PollAgain:
      // Polling again, with and without a wait, must neither duplicate nor disturb a packet
      // already held.
      pair.bob.Poll(10);
      pair.bob.Poll(0);
      EXPECT_EQ(pair.bob.CountPackets("alice"), 1u);
      EXPECT_EQ(TakeNext(pair.bob, "alice"), large);
      break;
    case FirstStep::TakeIntoSmallBuffer: {
      std::vector<std::uint8_t> small(1000, 0);
      std::size_t size = 0;
      // The limit is 999 of the 1000 bytes. The last byte staying 0 shows the limit was respected,
      // and size still reports 614,400. The remainder is dropped with the packet, as the count of
      // 0 after the switch shows.
      ASSERT_TRUE(pair.bob.TakePacket("alice", small.data(), small.size() - 1, size));
      EXPECT_EQ(size, large.size());
      EXPECT_TRUE(std::equal(small.begin(), small.end() - 1, large.begin()));
      EXPECT_EQ(small.back(), 0);
      break;
    }
    case FirstStep::Clear:
      // Drops every held packet, the large one included, without reading it.
      pair.bob.ClearPackets();
      break;
  }
  EXPECT_EQ(pair.bob.CountPackets("alice"), 0u);
  ExpectDelivered(pair.alice, "alice", pair.bob, "bob", Bytes("next"));
}

INSTANTIATE_TEST_SUITE_P(FirstSteps, LargePacketTest,
                         ::testing::Values(FirstStep::Take, FirstStep::PollAgain, FirstStep::TakeIntoSmallBuffer,
                                           FirstStep::Clear));

// The refusal of a duplicate name reaches only the newcomer: it ends up unconnected, and the pair
// still exchanges packets.
TEST(RelayTest, NameInUseIsRefusedAndItsOwnerKeepsWorking) {
  RelayThread relay;
  Pair pair(relay);
  QnetClient impostor;
  EXPECT_EQ(impostor.Connect(relay.Address(), "alice"), qnet::kNotAccepted);
  EXPECT_FALSE(impostor.IsConnected());
  pair.ExpectWorking();
}

TEST(RelayTest, NameComesFreeWhenItsOwnerLeaves) {
  RelayThread relay;
  Pair pair(relay);
  pair.alice.Disconnect();
  QnetClient again;
  // The relay notices the departure on its next round.
  ASSERT_EQ(ConnectOnceFree(again, relay.Address(), "alice"), qnet::kConnected);
  // Bob's packet to "alice" now reaches the new connection, so the name routes to whoever holds it
  // now.
  ExpectDelivered(pair.bob, "bob", again, "alice", Bytes("welcome back"));
}

TEST(RelayTest, PacketForAnUnknownPeerIsLostWithoutHarm) {
  RelayThread relay;
  Pair pair(relay);
  // Send returns true because the client cannot tell whether a peer exists. The packet is lost at
  // the relay, and ExpectWorking shows nothing else is affected.
  EXPECT_TRUE(pair.alice.Send("nobody", "lost", 4));
  pair.ExpectWorking();
}

TEST(RelayTest, RequestsReachTheirPeerWithTheAskersName) {
  RelayThread relay;
  Pair pair(relay);
  ASSERT_TRUE(pair.alice.SendRequest("bob"));
  std::string asker;
  // This polls up to 500 times at 10 ms each, about five seconds, until a request is there. The
  // request carries only the asker's name.
  for (int i = 0; i < 500 && !pair.bob.TakeRequest(asker); ++i) pair.bob.Poll(10);
  EXPECT_EQ(asker, "alice");
}

TEST(RelayTest, ClientRefusesToSendWhatTheRelayWouldReject) {
  RelayThread relay;
  Pair pair(relay);
  // One byte over kMaxPacketSize. Together with the empty and the over-long peer names below, each
  // is refused by Send itself, and alice stays connected and usable afterwards.
  const std::vector<std::uint8_t> tooLarge(qnet::kMaxPacketSize + 1);
  EXPECT_FALSE(pair.alice.Send("bob", tooLarge.data(), tooLarge.size()));
  EXPECT_FALSE(pair.alice.Send("", "x", 1));
  EXPECT_FALSE(pair.alice.Send(std::string(qnet::kMaxNameLength + 1, 'b'), "x", 1));
  EXPECT_TRUE(pair.alice.IsConnected());
  pair.ExpectWorking();
}

struct ConnectCase {
  const char* address;
  const char* name;
  qnet::ConnectResult expected;
};

// gtest uses this to print a case in failure messages and parameter listings instead of raw struct
// bytes.
void PrintTo(const ConnectCase& c, std::ostream* out) { *out << '"' << c.address << "\" as \"" << c.name << '"'; }

// One byte more than a name may have.
const char kSixtyFiveBytes[] = "the-name-of-this-client-is-sixty-five-bytes-long-one-past-the-max";
// sizeof counts the terminator, so 66 means exactly 65 name bytes, one past the 64 that
// IsValidName accepts.
static_assert(sizeof kSixtyFiveBytes == 66);

class ConnectArgumentsTest : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectArgumentsTest, UnusableAddressesAndNamesAreRejectedBeforeConnecting) {
  QnetClient client;
  // No relay runs in this test, so each of these results can only come from checking the texts.
  EXPECT_EQ(client.Connect(GetParam().address, GetParam().name), GetParam().expected);
  EXPECT_FALSE(client.IsConnected());
}

// The cases are: an empty address; a missing port; an empty port; an empty host; port 0; 65536,
// past the 16-bit range; a port with letters; an unbracketed IPv6 address whose colons are
// ambiguous; an empty name; and a 65-byte name.
INSTANTIATE_TEST_SUITE_P(Texts, ConnectArgumentsTest,
                         ::testing::Values(ConnectCase{"", "me", qnet::kInvalidArguments},
                                           ConnectCase{"127.0.0.1", "me", qnet::kInvalidArguments},
                                           ConnectCase{"127.0.0.1:", "me", qnet::kInvalidArguments},
                                           ConnectCase{":7077", "me", qnet::kInvalidArguments},
                                           ConnectCase{"127.0.0.1:0", "me", qnet::kInvalidArguments},
                                           ConnectCase{"127.0.0.1:65536", "me", qnet::kInvalidArguments},
                                           ConnectCase{"127.0.0.1:12ab", "me", qnet::kInvalidArguments},
                                           ConnectCase{"::1:7077", "me", qnet::kInvalidArguments},
                                           ConnectCase{"127.0.0.1:7077", "", qnet::kInvalidArguments},
                                           ConnectCase{"127.0.0.1:7077", kSixtyFiveBytes, qnet::kInvalidArguments}));

TEST(RelayTest, ConnectToAPortNobodyListensOnFails) {
  std::uint16_t port;
  {
    RelayThread relay;  // borrow a free port, then free it again
    // The relay's destructor stops it when the block ends, so nothing listens on this port
    // afterwards and the connect is refused.
    port = relay.Port();
  }
  QnetClient client;
  EXPECT_EQ(client.Connect("127.0.0.1:" + std::to_string(port), "me"), qnet::kUnreachable);
  EXPECT_FALSE(client.IsConnected());
  // Polling without a connection passes the time instead of spinning.
  const auto start = std::chrono::steady_clock::now();
  // The 30 ms must actually pass; an unconnected Poll that returned at once would fail the check
  // below.
  client.Poll(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(RelayTest, BracketedIpv6AddressIsUnderstood) {
  QnetClient client;
  // Nothing listens there (or IPv6 is off): the text parses, the connect fails.
  EXPECT_EQ(client.Connect("[::1]:1", "me"), qnet::kUnreachable);
}

// ---- misbehaving clients --------------------------------------------------

struct GarbageCase {
  // Label used when printing the case and, after cleaning, as the test's name.
  const char* what;
  // Raw bytes written to the relay over a plain socket, with no client logic in between.
  std::vector<std::uint8_t> bytes;
};

void PrintTo(const GarbageCase& c, std::ostream* out) { *out << c.what; }

class GarbageClientTest : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(GarbageClientTest, IsDroppedWhileTheOthersCarryOn) {
  RelayThread relay;
  Pair pair(relay);
  // RawConnection bypasses QnetClient, so the relay sees exactly the bytes of the case. It must
  // close that connection within five seconds, while the pair keeps working.
  RawConnection garbage(relay.Port());
  ASSERT_TRUE(garbage.IsOpen());
  garbage.Write(GetParam().bytes);
  EXPECT_TRUE(garbage.ClosedByPeerWithin(std::chrono::seconds(5)));
  pair.ExpectWorking();
}

// A valid greeting as "mallory". It is put before the cases that need to get past the greeting, so
// that what follows it is what the relay judges.
const std::vector<std::uint8_t> kHello = Encoded(MessageType::Hello, "mallory");

INSTANTIATE_TEST_SUITE_P(
    Streams, GarbageClientTest,
    ::testing::Values(
        GarbageCase{"text", Bytes("GET / HTTP/1.0\r\n\r\n")},
        GarbageCase{"huge length", {0xff, 0xff, 0xff, 0xff}},
        GarbageCase{"length just past the limit", {0x43, 0x00, 0x00, 0x01, 4, 3}},
        GarbageCase{"empty body", {0, 0, 0, 0}},
        GarbageCase{"body of one byte", {1, 0, 0, 0, 1}},
        GarbageCase{"unknown type", {2, 0, 0, 0, 10, 0}},
        GarbageCase{"delivery from a client", Joined(kHello, Encoded(MessageType::Delivery, "bob", Bytes("x\1")))},
        GarbageCase{"keep-alive with a name", Joined(kHello, Encoded(MessageType::KeepAlive, "bob"))},
        GarbageCase{"request with a payload", Joined(kHello, Encoded(MessageType::Request, "bob", Bytes("x")))},
        GarbageCase{"name longer than the body", {3, 0, 0, 0, 1, 5, 'a'}},
        GarbageCase{"name over the limit", Joined({2 + 65, 0, 0, 0, 1, 65}, std::vector<std::uint8_t>(65, 'a'))},
        GarbageCase{"NUL in the name", {5, 0, 0, 0, 1, 3, 'a', 0, 'b'}},
        GarbageCase{"data before hello", Encoded(MessageType::Data, "bob", Bytes("hi"))},
        GarbageCase{"hello without a name", Encoded(MessageType::Hello, "")},
        GarbageCase{"second hello", Joined(kHello, Encoded(MessageType::Hello, "again"))},
        GarbageCase{"welcome from a client", Joined(kHello, Encoded(MessageType::Welcome, ""))},
        GarbageCase{"data to nobody named", Joined(kHello, Encoded(MessageType::Data, "", Bytes("x")))},
        GarbageCase{"piece outside a packet", Joined(kHello, Encoded(MessageType::DataPiece, "", Bytes("x")))},
        GarbageCase{"data between the pieces of a packet",
                    Joined(Joined(kHello, EncodedDataBegin("bob", 10)), Encoded(MessageType::Data, "bob", Bytes("x")))},
        GarbageCase{"piece with a name", Joined(Joined(kHello, EncodedDataBegin("bob", 10)), Encoded(MessageType::DataPiece, "bob", Bytes("x")))},
        GarbageCase{"piece past the packet's end",
                    Joined(Joined(kHello, EncodedDataBegin("bob", 1)), Encoded(MessageType::DataPiece, "", Bytes("xy")))},
        GarbageCase{"begin with a payload", Joined(kHello, Encoded(MessageType::DataBegin, "bob", Bytes("12345")))},
        // Its receiver is one of the pair, which must not be touched.
        GarbageCase{"data over the largest packet",
                    Joined(Joined(kHello, EncodedHeader(MessageType::Data, "bob", qnet::kMaxPacketSize + 1)),
                           std::vector<std::uint8_t>(1000, 'x'))},
        GarbageCase{"garbage after a packet",
                    Joined(Joined(kHello, Encoded(MessageType::Data, "bob", Bytes("ok"))), {0xde, 0xad, 0xbe, 0xef})}),
    [](const ::testing::TestParamInfo<GarbageCase>& info) {
      // gtest allows only letters, digits and '_' in test names, so every other character becomes
      // '_'. For example, "huge length" becomes "huge_length" and "piece past the packet's end"
      // becomes "piece_past_the_packet_s_end".
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(RelayTest, ClientThatNeverSaysHelloIsDropped) {
  qnet::RelayConfig config;
  // A short 100 ms limit lets a silent connection be closed well within the five seconds allowed.
  config.helloTimeoutMs = 100;
  RelayThread relay(config);
  RawConnection silent(relay.Port());
  ASSERT_TRUE(silent.IsOpen());
  EXPECT_TRUE(silent.ClosedByPeerWithin(std::chrono::seconds(5)));
}

// 100 frames of 1,228,808 bytes, about 123 MB in all. Alice sends on her own thread because her
// Send stays blocked while bob does not read. Each frame's pattern depends on its index, so a
// repeated, skipped or reordered frame is caught.
TEST(RelayTest, HundredFramesToAReaderThatFallsBehindArriveWholeAndInOrder) {
  RelayThread relay;
  Pair pair(relay);
  constexpr int kFrames = 100;
  constexpr std::size_t kFrameBytes = 8 + 4 * 640 * 480;
  const auto frame = [](int index) {
    std::vector<std::uint8_t> bytes(kFrameBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + index);
    return bytes;
  };
  // Far more than the relay and the sockets hold for bob (the kernel lets
  // a socket's buffers grow to tens of MiB): alice is held back while bob
  // is busy, and goes on once he reads.
  std::atomic<int> sent{0};
  std::thread sender([&] {
    for (int i = 0; i < kFrames; ++i) {
      const auto bytes = frame(i);
      // If a send fails, the thread stops early, and the final count check reports it.
      if (!pair.alice.Send("bob", bytes.data(), bytes.size())) return;
      ++sent;
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // After a second with bob not reading, alice must not have got everything out. This shows she
  // was held back, not that the data was buffered without bound.
  EXPECT_LT(sent.load(), kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const auto got = TakeNext(pair.bob, "alice", std::chrono::seconds(20));
    // Sizes are compared first, and the contents with == inside ASSERT_TRUE, so a failure does not
    // print megabyte-long vectors.
    ASSERT_EQ(got.size(), kFrameBytes) << "frame " << i;
    ASSERT_TRUE(got == frame(i)) << "frame " << i;
  }
  // Joined before reading sent, so the count is final.
  sender.join();
  EXPECT_EQ(sent.load(), kFrames);
  pair.ExpectWorking();
}

}  // namespace
