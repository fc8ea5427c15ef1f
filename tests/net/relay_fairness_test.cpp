// What one client can do to the others through the qnet-relay program: a
// packet larger than the largest, a hang-up while the relay holds the
// sender back, a packet trickled byte by byte, and packets begun and given
// up at once. Each time the others are served as usual, and the receiver is
// sent no more than was sent to it.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "NumberedPacket.h"
#include "RelayHarness.h"

namespace {

using Clock = std::chrono::steady_clock;
using qnet::MessageType;
using qnet::QnetClient;

TEST(RelayFairnessTest, PacketOverTheLargestDropsItsSenderAndItsReceiverGetsTheNextOnes) {
  RelayProgram relay;
  QnetClient bob;
  QnetClient carol;
  QnetClient dave;
  ASSERT_EQ(bob.Connect(relay.Address(), "bob"), qnet::kConnected);
  ASSERT_EQ(carol.Connect(relay.Address(), "carol"), qnet::kConnected);
  ASSERT_EQ(dave.Connect(relay.Address(), "dave"), qnet::kConnected);
  auto mallory = Registered(relay.Port(), "mallory");
  mallory->Write(Joined(EncodedHeader(MessageType::Data, "bob", qnet::kMaxPacketSize + 1),
                        std::vector<std::uint8_t>(1000, 'm')));
  EXPECT_TRUE(mallory->ClosedByPeerWithin(kPatience)) << "the relay kept the sender of an oversized packet";

  const auto fromCarol = Bytes("from carol");
  const auto fromDave = Bytes("from dave");
  ASSERT_TRUE(carol.Send("bob", fromCarol.data(), fromCarol.size()));
  ASSERT_TRUE(dave.Send("bob", fromDave.data(), fromDave.size()));
  EXPECT_EQ(TakeNext(bob, "carol"), fromCarol);
  EXPECT_EQ(TakeNext(bob, "dave"), fromDave);
  EXPECT_TRUE(bob.IsConnected());
  EXPECT_EQ(bob.CountPackets("mallory"), 0u);
}

// The reader, with a small receive buffer, reads nothing until the end, so
// that the relay soon holds the writer back for good. Each write goes out
// only once the relay's side has taken all before it, so that nothing waits
// in the writer's own socket and its hang-up reaches the relay at once; and
// each is small beside the room the relay's socket offers.
TEST(RelayFairnessTest, NameOfASenderThatHangsUpIsFreeAtOnceAndWhatItSentStillArrives) {
  RelayProgram relay;
  auto reader = Registered(relay.Port(), "reader", 4096);
  auto writer = Registered(relay.Port(), "writer");
  constexpr std::size_t kPacketBytes = 8 * 1024;
  const auto packet = [](int number) {
    return Encoded(MessageType::Data, "reader", NumberedPacket(number, kPacketBytes));
  };
  const std::size_t messageBytes = packet(0).size();
  const std::uint16_t writerPort = writer->LocalPort();
  int written = 0;
  // Held back for good: three packets in a row stay unread in the relay's
  // socket, and so does all that came before them.
  constexpr int kSteadyPackets = 3;
  std::size_t unread = 0;
  for (int steady = 0; steady < kSteadyPackets;) {
    ASSERT_LT(written, 4096) << "the relay never held the writer back";
    // A few at a time while the relay reads all that comes.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < (unread == 0 ? 4 : 1); ++i) bytes = Joined(std::move(bytes), packet(written++));
    writer->Write(bytes);
    const auto ackBy = Clock::now() + kPatience;
    while (writer->Unacknowledged() > 0) {
      ASSERT_LT(Clock::now(), ackBy) << "the relay took no more from the writer after " << written << " packets";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::size_t before = unread;
    unread = UnreadAt(relay.Port(), writerPort);
    steady = before > 0 && unread == before + messageBytes ? steady + 1 : 0;
  }
  writer.reset();

  const auto hungUpAt = Clock::now();
  QnetClient successor;
  qnet::ConnectResult result = qnet::kNotAccepted;
  while (result != qnet::kConnected && Clock::now() - hungUpAt < std::chrono::seconds(1))
    result = successor.Connect(relay.Address(), "writer");
  ASSERT_EQ(result, qnet::kConnected) << "the name was not free within a second of its holder's hang-up";

  for (int i = 0; i < written; ++i) {
    const RawDelivery delivery = ReadDelivery(*reader);
    ASSERT_EQ(delivery.source, "writer") << "packet " << i << " of " << written;
    ASSERT_TRUE(delivery.complete && delivery.packet == NumberedPacket(i, kPacketBytes)) << "packet " << i;
  }
  const auto fromSuccessor = Bytes("the name's new holder");
  ASSERT_TRUE(successor.Send("reader", fromSuccessor.data(), fromSuccessor.size()));
  const RawDelivery last = ReadDelivery(*reader);
  EXPECT_EQ(last.source, "writer");
  EXPECT_EQ(last.packet, fromSuccessor);
}

// A piece of one byte every 200 ms keeps its sender from being silent;
// the packet as a whole must still end within the keep-alive time.
TEST(RelayFairnessTest, TrickledPacketHoldsOthersBackNoLongerThanTheKeepAliveTime) {
  constexpr auto kKeepAlive = std::chrono::seconds(2);
  RelayProgram relay({"--keep-alive", "2"});
  QnetClient reader;
  QnetClient other;
  ASSERT_EQ(reader.Connect(relay.Address(), "reader"), qnet::kConnected);
  ASSERT_EQ(other.Connect(relay.Address(), "other"), qnet::kConnected);
  auto trickler = Registered(relay.Port(), "trickler");
  const auto begun = Clock::now();
  const auto piece = Encoded(MessageType::DataPiece, "", Bytes("t"));
  trickler->Write(Joined(EncodedDataBegin("reader", 1000), piece));
  // The reader takes the packet's header in as soon as it comes.
  while (reader.QueuedBytes() == 0) {
    ASSERT_LT(Clock::now() - begun, kPatience) << "the trickled packet never reached the reader";
    reader.Poll(10);
  }

  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::thread trickle([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (int i = 0; i < 100 && !wake.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; }); ++i)
      trickler->Write(piece);
  });
  const auto fromOther = Bytes("from the other");
  ASSERT_TRUE(other.Send("reader", fromOther.data(), fromOther.size()));
  const bool arrived = AwaitPacket(reader, "other", 4 * kKeepAlive);
  const auto took = Clock::now() - begun;
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  wake.notify_all();
  trickle.join();
  ASSERT_TRUE(arrived) << "the other sender's packet waited for the whole trickle";
  EXPECT_LT(took, 2 * kKeepAlive) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                  << " ms after the trickled packet began";
  EXPECT_EQ(TakeNext(reader, "other"), fromOther);
  EXPECT_EQ(reader.CountPackets("trickler"), 0u);
  EXPECT_TRUE(trickler->ClosedByPeerWithin(kPatience));
}

TEST(RelayFairnessTest, PacketsGivenUpAtOnceCostTheirReceiverOnlyTheirHeaders) {
  RelayProgram relay;
  auto reader = Registered(relay.Port(), "reader");
  auto quitter = Registered(relay.Port(), "quitter");
  constexpr int kGivenUp = 200;
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < kGivenUp; ++i) {
    stream = Joined(std::move(stream), EncodedDataBegin("reader", qnet::kMaxPacketSize));
    stream = Joined(std::move(stream), Encoded(MessageType::DataPiece, ""));
  }
  const auto last = Bytes("the packet after them");
  stream = Joined(std::move(stream), Encoded(MessageType::Data, "reader", last));
  quitter->Write(stream);

  constexpr std::size_t kIssueBound = 64u << 20;
  const std::size_t received = reader->ReadThrough(last, kIssueBound, kPatience);
  EXPECT_LT(received, kIssueBound) << "bytes sent to the receiver for packets nobody sent";
  // A begin and an empty piece for each, then the last packet.
  EXPECT_LE(received, kGivenUp * (qnet::kMaxHeaderSize + qnet::kFixedHeaderSize) + qnet::kMaxHeaderSize + last.size());
}

}  // namespace
