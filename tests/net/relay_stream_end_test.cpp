// The end of a sender's stream through the qnet-relay program: a sender
// that exits right after its last send, a connection that breaks off in the
// middle of a packet, a packet given up on the wire, and a send cut short
// by a stop while the relay holds it back. Everything sent before the end
// arrives whole and in order; of a packet cut short its receiver gets what
// was sent of it and then its end as given up (a QClient drops it); the
// streams of both ends carry on.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "NumberedPacket.h"
#include "OutgoingMessage.h"
#include "RelayHarness.h"
#include "support/WaitFor.h"

namespace {

using qnet::MessageType;
using qnet::QnetClient;

constexpr std::size_t kMiB = 1u << 20;

TEST(RelayStreamEndTest, SenderThatExitsRightAfterItsLastSendLosesNothingToASlowReader) {
  RelayProgram relay;
  QnetClient reader;
  ASSERT_EQ(reader.Connect(relay.Address(), "reader"), qnet::kConnected);
  constexpr int kPackets = 40;
  ChildProcess sender({NET_SEND_AND_EXIT, relay.Address(), "writer", "reader", std::to_string(kPackets),
                       std::to_string(kMiB)});
  ASSERT_TRUE(sender.Started());
  std::atomic<bool> exited{false};
  std::string said;
  int status = -1;
  std::thread watcher([&] {
    said = sender.ReadLine();
    status = sender.Wait();
    exited = true;
  });
  // While the sender runs the reader takes a packet only every 20 ms, far
  // slower than it sends: when the sender ends, the relay holds it back
  // with megabytes still in its connection.
  int taken = 0;
  const auto takeAll = [&] {
    auto nextTake = std::chrono::steady_clock::now();
    while (taken < kPackets) {
      if (!exited.load()) {
        reader.Poll(10);
        if (std::chrono::steady_clock::now() < nextTake || reader.CountPackets("writer") == 0) continue;
        nextTake = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
      } else if (!AwaitPacket(reader, "writer")) {
        return;
      }
      ASSERT_TRUE(TakeNext(reader, "writer") == NumberedPacket(taken, kMiB)) << "packet " << taken;
      ++taken;
    }
  };
  takeAll();
  watcher.join();
  EXPECT_EQ(said, "sent\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(taken, kPackets);
}

TEST(RelayStreamEndTest, ConnectionThatBreaksOffInMidPacketEndsThatPacketAbortedAndNothingBefore) {
  RelayProgram relay;
  auto reader = Registered(relay.Port(), "reader");
  constexpr int kWhole = 8;
  constexpr std::size_t kSentOfLast = 300 * 1024;
  std::atomic<bool> gone{false};
  std::thread sender([&] {
    auto breaker = Registered(relay.Port(), "breaker");
    for (int i = 0; i < kWhole; ++i) breaker->Write(Encoded(MessageType::Data, "reader", NumberedPacket(i, kMiB)));
    auto begun = Encoded(MessageType::Data, "reader", NumberedPacket(kWhole, kMiB));
    begun.resize(begun.size() - (kMiB - kSentOfLast));
    breaker->Write(begun);
    breaker.reset();
    gone = true;
  });
  const auto readAll = [&] {
    for (int i = 0; i <= kWhole; ++i) {
      // Slow while the sender is there, so that the relay holds it back
      // when its connection breaks.
      if (!gone.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const RawDelivery delivery = ReadDelivery(*reader);
      ASSERT_EQ(delivery.source, "breaker") << "packet " << i;
      if (i < kWhole) {
        EXPECT_TRUE(delivery.complete) << "packet " << i;
        EXPECT_TRUE(delivery.packet == NumberedPacket(i, kMiB)) << "packet " << i;
      } else {
        EXPECT_FALSE(delivery.complete);
        const auto sent = NumberedPacket(kWhole, kMiB);
        EXPECT_TRUE(delivery.packet == std::vector<std::uint8_t>(sent.begin(), sent.begin() + kSentOfLast));
      }
    }
  };
  readAll();
  reader.reset();  // lets a sender that is still writing go
  sender.join();
}

TEST(RelayStreamEndTest, EmptyPieceGivesThePacketUpAndTheNextMessageFollows) {
  RelayProgram relay;
  auto reader = Registered(relay.Port(), "reader");
  auto sender = Registered(relay.Port(), "sender");
  const auto packet = NumberedPacket(3, kMiB);
  auto stream = EncodedDataBegin("reader", packet.size());
  const auto piece = Encoded(MessageType::DataPiece, "", {packet.begin(), packet.begin() + 1000});
  const auto givenUp = Encoded(MessageType::DataPiece, "");
  const auto next = Encoded(MessageType::Data, "reader", Bytes("next"));
  for (const auto* part : {&piece, &givenUp, &next}) stream.insert(stream.end(), part->begin(), part->end());
  sender->Write(stream);

  const RawDelivery cut = ReadDelivery(*reader);
  EXPECT_EQ(cut.source, "sender");
  EXPECT_FALSE(cut.complete);
  EXPECT_TRUE(cut.packet == std::vector<std::uint8_t>(packet.begin(), packet.begin() + 1000));
  const RawDelivery after = ReadDelivery(*reader);
  EXPECT_TRUE(after.complete);
  EXPECT_EQ(after.packet, Bytes("next"));
}

TEST(RelayStreamEndTest, PacketGivenUpBeforeAnyOfItArrivedNeverReachesTheReceiver) {
  RelayProgram relay;
  auto reader = Registered(relay.Port(), "reader");
  auto sender = Registered(relay.Port(), "sender");
  auto stream = EncodedDataBegin("reader", kMiB);
  const auto givenUp = Encoded(MessageType::DataPiece, "");
  const auto next = Encoded(MessageType::Data, "reader", Bytes("next"));
  for (const auto* part : {&givenUp, &next}) stream.insert(stream.end(), part->begin(), part->end());
  sender->Write(stream);

  // The stream carries the next packet alone: not even the given-up
  // packet's header went out.
  const auto expected = Encoded(MessageType::Delivery, "sender", Bytes("next"));
  EXPECT_EQ(reader->Read(expected.size()), expected);
}

// alice sends large packets to bob, who takes nothing, until the relay
// holds her back part-way through one; a stop cuts that send short. A cut
// in a packet's last piece lets it arrive whole, so that piece is one byte
// long: the cut falls in it only by a chance of one in millions.
class CutShortSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(alice_.Connect(relay_.Address(), "alice"), qnet::kConnected);
    ASSERT_EQ(bob_.Connect(relay_.Address(), "bob"), qnet::kConnected);
    ASSERT_EQ(carol_.Connect(relay_.Address(), "carol"), qnet::kConnected);
    std::atomic<int> sent{0};
    std::atomic<bool> returned{false};
    std::thread sends([&] {
      while (alice_.Send("bob", large_.data(), large_.size())) ++sent;
      returned = true;
    });
    EXPECT_TRUE(AwaitStall(sent)) << "alice's sends never stalled";
    // The stall may have been judged between two sends, where an interrupt
    // meets nothing: the interrupts go on until a send is cut short.
    StopUntilReturned([this] { alice_.InterruptWaits(); }, returned, "a send that the relay holds back");
    sends.join();
    sentWhole_ = sent.load();
    ASSERT_TRUE(alice_.IsConnected());
  }

  // Takes the packets that alice sent whole before the cut one.
  void ExpectTheWholePacketsAtBob() {
    for (int i = 0; i < sentWhole_; ++i) ASSERT_TRUE(TakeNext(bob_, "alice") == large_) << "packet " << i;
  }

  const std::vector<std::uint8_t> large_ =
      NumberedPacket(1, qnet::kMaxPacketSize - qnet::OutgoingMessage::kPieceSize + 1);
  RelayProgram relay_;
  QnetClient alice_;
  QnetClient bob_;
  QnetClient carol_;
  int sentWhole_ = 0;
};

TEST_F(CutShortSendTest, OthersPacketsReachTheReceiverWhileTheSenderMakesNoFurtherCall) {
  ASSERT_TRUE(carol_.Send("bob", "from carol", 10));
  ExpectTheWholePacketsAtBob();
  EXPECT_EQ(TakeNext(bob_, "carol"), Bytes("from carol"));
  EXPECT_EQ(bob_.CountPackets("alice"), 0u);
  ExpectDelivered(alice_, "alice", carol_, "carol", Bytes("alice goes on"));
}

TEST_F(CutShortSendTest, TheSendersNextPacketsFollowItAndTheCutPacketNeverArrives) {
  std::thread sends([&] {
    for (const char* text : {"after the stop", "and one more"}) EXPECT_TRUE(alice_.Send("bob", text, std::strlen(text)));
  });
  ExpectTheWholePacketsAtBob();
  EXPECT_EQ(TakeNext(bob_, "alice"), Bytes("after the stop"));
  EXPECT_EQ(TakeNext(bob_, "alice"), Bytes("and one more"));
  sends.join();
  ExpectDelivered(carol_, "carol", bob_, "bob", Bytes("from carol"));
  ExpectDelivered(alice_, "alice", carol_, "carol", Bytes("alice goes on"));
}

}  // namespace
