// The bytes waiting for one client's socket in the relay, held in a pipe of
// the kernel: a packet's bytes are spliced from the sender's socket into
// the pipe and from there into the receiver's socket, so the relay never
// copies them. The pipe's size is the bound of what waits for the client.
//
// A message that the queue has begun to take is always taken whole, and
// nothing else gets between its bytes: what of it the pipe cannot take at
// once waits in the queue's own buffer (at most kMaxMessageSize bytes), and
// until that has gone into the pipe the queue takes nothing more. A caller
// therefore never has to undo a write cut short.
#ifndef OLVEN_QCLIENT_PIPEQUEUE_H
#define OLVEN_QCLIENT_PIPEQUEUE_H

#include <cstddef>
#include <cstdint>
#include <sys/uio.h>

namespace qnet {

class PipeQueue {
 public:
  // What a client's pipe is asked to hold; the system may grant less.
  static constexpr std::size_t kWantedCapacity = 256u * 1024u;
  // The largest message that Append and Send take.
  static constexpr std::size_t kMaxMessageSize = 8192;
  // The most parts a message may come in.
  static constexpr int kMaxParts = 4;

  PipeQueue() = default;
  PipeQueue(const PipeQueue&) = delete;
  PipeQueue& operator=(const PipeQueue&) = delete;
  ~PipeQueue() { Close(); }

  // Creates the pipe; false when the system has no descriptors for it.
  bool Open();
  void Close();
  bool IsOpen() const { return writeEnd_ >= 0; }
  // Bytes waiting for the socket, in the pipe and behind it.
  std::size_t Pending() const { return pending_ + (restEnd_ - restBegin_); }
  std::size_t Capacity() const { return capacity_; }

  // Takes a message of at most kMaxMessageSize bytes in at most kMaxParts
  // parts whole; false, with nothing taken, while the end of an earlier
  // one still waits to go into the pipe (and for a larger message).
  bool Append(const iovec* parts, int count);
  bool Append(const std::uint8_t* data, std::size_t size);
  // Append, but the message goes straight into the socket target as far
  // as it takes it when nothing waits before it. Bytes for a broken
  // connection are dropped.
  bool Send(int target, const iovec* parts, int count);

  enum class Transfer { Moved, SourceEmpty, NoRoom, SourceEnded, Failed };
  // Moves up to size bytes from the socket source into the pipe; NoRoom
  // also while the end of a message waits to go into the pipe.
  Transfer MoveFrom(int source, std::size_t size, std::size_t& moved);
  // Moves what the socket target takes; false when it failed.
  bool Flush(int target);

 private:
  bool RestWaiting() const { return restBegin_ != restEnd_; }
  static bool Fits(const iovec* parts, int count);
  // Puts the bytes of parts from offset skip on into the pipe, and what it
  // does not take now into rest_.
  void Take(const iovec* parts, int count, std::size_t skip);
  void MoveRestIntoPipe();

  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::size_t capacity_ = 0;
  std::size_t pending_ = 0;  // in the pipe
  // The end of the last message taken, which follows the pipe's bytes.
  std::uint8_t rest_[kMaxMessageSize] = {};
  std::size_t restBegin_ = 0;
  std::size_t restEnd_ = 0;
};

}  // namespace qnet

#endif
