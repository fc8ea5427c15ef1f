// A slow receiver's stream stays in frame through the qnet-relay program.
// The receiver reads a little at a time, far slower than the sender writes,
// so that the relay's writes to it keep meeting a socket that takes only
// part of them; packets near the size of the relay's read buffer go on
// whole, and with a long source name their message to the receiver is
// larger than a pipe takes at once. Every packet must arrive byte for byte, in order, and
// framed as the relay announced it.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "NumberedPacket.h"
#include "RelayHarness.h"

namespace {

using qnet::MessageType;

constexpr int kPackets = 3000;
constexpr std::size_t kReadChunk = 1536;
constexpr std::chrono::microseconds kReadRest(500);

struct FrameCase {
  std::size_t nameLength;
  std::size_t packetSize;
};

void PrintTo(const FrameCase& frame, std::ostream* out) {
  *out << "name of " << frame.nameLength << " bytes, packets of " << frame.packetSize;
}

class RelayFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RelayFrameTest, EveryPacketReachesASlowReceiverWholeAndInOrder) {
  const FrameCase frame = GetParam();
  RelayProgram relay;
  const std::string source(frame.nameLength, 's');
  auto receiver = Registered(relay.Port(), "R");
  auto sender = Registered(relay.Port(), source);
  receiver->PaceReads(kReadChunk, kReadRest);
  // The sender is held back as the receiver falls behind, and ends when it
  // has written everything or the relay has let the receiver go.
  std::thread writer([&] {
    for (int i = 0; i < kPackets; ++i) sender->Write(Encoded(MessageType::Data, "R", NumberedPacket(i, frame.packetSize)));
  });
  int arrived = 0;
  for (; arrived < kPackets; ++arrived) {
    const RawDelivery delivery = ReadDelivery(*receiver);
    if (delivery.source != source || !delivery.complete || delivery.packet != NumberedPacket(arrived, frame.packetSize))
      break;
  }
  EXPECT_EQ(arrived, kPackets) << "the stream lost its frame or a packet at packet " << arrived;
  receiver.reset();
  writer.join();
}

// Around the border where a packet that arrived whole with its header in
// the relay's 4096-byte read buffer makes, with the source's name in front,
// a message larger than 4096 bytes.
INSTANTIATE_TEST_SUITE_P(NamesAndSizes, RelayFrameTest,
                         ::testing::Values(FrameCase{1, 4000}, FrameCase{1, 4089}, FrameCase{1, 4090},
                                           FrameCase{30, 4027}, FrameCase{30, 4060}, FrameCase{30, 4089},
                                           FrameCase{64, 4000}, FrameCase{64, 4027}, FrameCase{64, 4060},
                                           FrameCase{64, 4089}, FrameCase{64, 4090}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           return "Name" + std::to_string(info.param.nameLength) + "Packet" +
                                  std::to_string(info.param.packetSize);
                         });

}  // namespace
