// The bytes waiting for one client's socket in the relay, held in a pipe of
// the kernel: a packet's bytes are spliced from the sender's socket into
// the pipe and from there into the receiver's socket, so the relay never
// copies them. The pipe's size is the bound of what waits for the client.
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

  PipeQueue() = default;
  PipeQueue(const PipeQueue&) = delete;
  PipeQueue& operator=(const PipeQueue&) = delete;
  ~PipeQueue() { Close(); }

  // Creates the pipe; false when the system has no descriptors for it.
  bool Open();
  void Close();
  bool IsOpen() const { return writeEnd_ >= 0; }
  std::size_t Pending() const { return pending_; }
  std::size_t Capacity() const { return capacity_; }

  // Appends a few bytes (at most the pipe's atomic size, PIPE_BUF) all at
  // once; false, with nothing appended, when they do not fit now.
  bool AppendWhole(const std::uint8_t* data, std::size_t size);
  bool AppendWhole(const iovec* parts, int count);
  // Passes a few bytes (at most PIPE_BUF) on towards the socket target:
  // straight into the socket when nothing waits in the pipe before them,
  // what the socket does not take into the pipe. False, with nothing passed
  // on, when they do not fit now. Bytes for a broken connection are dropped.
  bool SendWhole(int target, const iovec* parts, int count);
  // Appends what fits of data; the number of bytes appended.
  std::size_t AppendSome(const std::uint8_t* data, std::size_t size);

  enum class Transfer { Moved, SourceEmpty, NoRoom, SourceEnded, Failed };
  // Moves up to size bytes from the socket source into the pipe.
  Transfer MoveFrom(int source, std::size_t size, std::size_t& moved);
  // Moves what the socket target takes; false when it failed.
  bool Flush(int target);

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::size_t capacity_ = 0;
  std::size_t pending_ = 0;
};

}  // namespace qnet

#endif
