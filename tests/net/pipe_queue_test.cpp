// The relay's queue for one client takes a message whole or not at all:
// one that the pipe and the socket take only part of is finished before
// anything else gets into the queue, and one refused leaves no byte behind.
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "NumberedPacket.h"
#include "PipeQueue.h"

namespace {

using qnet::PipeQueue;

// Both ends of a local stream, non-blocking as the relay's sockets are.
struct SocketPair {
  int writer = -1;
  int reader = -1;
  SocketPair() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0) return;
    writer = ends[0];
    reader = ends[1];
    const int small = 4096;
    ::setsockopt(writer, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  }
  ~SocketPair() {
    ::close(writer);
    ::close(reader);
  }
  // Reads what has arrived, without waiting.
  std::size_t ReadInto(std::vector<std::uint8_t>& bytes) const {
    std::uint8_t chunk[65536];
    const ssize_t got = ::recv(reader, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got <= 0) return 0;
    bytes.insert(bytes.end(), chunk, chunk + got);
    return static_cast<std::size_t>(got);
  }
};

// Messages of a size that no pipe takes a whole number of.
std::vector<std::uint8_t> Message(int number) { return NumberedPacket(number, 4159); }

bool Append(PipeQueue& queue, const std::vector<std::uint8_t>& message) {
  const iovec part{const_cast<std::uint8_t*>(message.data()), message.size()};
  return queue.Append(&part, 1);
}

TEST(PipeQueueTest, AMessageTakenInPartIsFinishedBeforeAnythingElseAndOneRefusedLeavesNothing) {
  SocketPair pair;
  ASSERT_GE(pair.writer, 0);
  PipeQueue queue;
  ASSERT_TRUE(queue.Open());
  // Until the pipe is full, and the message that filled it waits in part.
  std::vector<std::uint8_t> taken;
  int number = 0;
  for (; Append(queue, Message(number)); ++number) {
    const auto message = Message(number);
    taken.insert(taken.end(), message.begin(), message.end());
    ASSERT_LE(taken.size(), queue.Capacity() + PipeQueue::kMaxMessageSize) << "the queue took past its bound";
  }
  ASSERT_GT(number, 0);
  EXPECT_EQ(queue.Pending(), taken.size());
  std::size_t moved = 0;
  EXPECT_EQ(queue.MoveFrom(pair.reader, 1, moved), PipeQueue::Transfer::NoRoom);
  auto refusedBytes = Message(-1);
  const iovec refused{refusedBytes.data(), 10};
  EXPECT_FALSE(queue.Send(pair.writer, &refused, 1));
  // Drained through a socket that takes a little at a time, the bytes are
  // exactly the messages taken, in order; now the next one is taken.
  std::vector<std::uint8_t> arrived;
  bool nextTaken = false;
  for (int round = 0; round < 100000 && arrived.size() < taken.size() + Message(number).size(); ++round) {
    ASSERT_TRUE(queue.Flush(pair.writer));
    pair.ReadInto(arrived);
    if (!nextTaken && Append(queue, Message(number))) {
      const auto message = Message(number);
      taken.insert(taken.end(), message.begin(), message.end());
      nextTaken = true;
    }
  }
  EXPECT_TRUE(nextTaken);
  EXPECT_EQ(queue.Pending(), 0u);
  EXPECT_TRUE(arrived == taken) << arrived.size() << " bytes arrived of " << taken.size();
}

TEST(PipeQueueTest, ASendIntoAFullSocketArrivesWholeBeforeWhatIsAppendedAfterIt) {
  SocketPair pair;
  ASSERT_GE(pair.writer, 0);
  const std::uint8_t fill[64] = {};
  std::size_t filled = 0;
  while (::send(pair.writer, fill, sizeof fill, MSG_DONTWAIT) > 0) filled += sizeof fill;
  PipeQueue queue;
  ASSERT_TRUE(queue.Open());
  const auto first = Message(1);
  const auto second = Message(2);
  const iovec firstParts[2] = {{const_cast<std::uint8_t*>(first.data()), 70},
                               {const_cast<std::uint8_t*>(first.data()) + 70, first.size() - 70}};
  ASSERT_TRUE(queue.Send(pair.writer, firstParts, 2));
  std::vector<std::uint8_t> arrived;
  for (int round = 0; round < 100000 && arrived.size() < filled + first.size() + second.size(); ++round) {
    ASSERT_TRUE(queue.Flush(pair.writer));
    pair.ReadInto(arrived);
    if (round == 0) {
      ASSERT_TRUE(Append(queue, second));
    }
  }
  std::vector<std::uint8_t> expected(filled, 0);
  expected.insert(expected.end(), first.begin(), first.end());
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_TRUE(arrived == expected) << arrived.size() << " bytes arrived of " << expected.size();
}

}  // namespace
