#include "PipeQueue.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QnetSocket.h"

namespace qnet {

namespace {

constexpr unsigned kSpliceFlags = SPLICE_F_NONBLOCK | SPLICE_F_MOVE;

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

bool PipeQueue::Open() {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  // Past the system's allowance for pipes the request fails and the pipe
  // keeps the size it has; both bound the queue alike.
  ::fcntl(writeEnd_, F_SETPIPE_SZ, static_cast<int>(kWantedCapacity));
  const int size = ::fcntl(writeEnd_, F_GETPIPE_SZ);
  capacity_ = size > 0 ? static_cast<std::size_t>(size) : 0;
  pending_ = 0;
  return true;
}

void PipeQueue::Close() {
  CloseSocket(readEnd_);
  CloseSocket(writeEnd_);
  pending_ = 0;
}

bool PipeQueue::AppendWhole(const std::uint8_t* data, std::size_t size) {
  const iovec part{const_cast<std::uint8_t*>(data), size};
  return AppendWhole(&part, 1);
}

bool PipeQueue::AppendWhole(const iovec* parts, int count) {
  std::size_t size = 0;
  for (int i = 0; i < count; ++i) size += parts[i].iov_len;
  // Writes of up to PIPE_BUF bytes to a pipe are all or nothing.
  if (size > PIPE_BUF) return false;
  for (;;) {
    const ssize_t written = ::writev(writeEnd_, parts, count);
    if (written < 0 && errno == EINTR) continue;
    if (written != static_cast<ssize_t>(size)) return false;
    pending_ += size;
    return true;
  }
}

bool PipeQueue::SendWhole(int target, const iovec* parts, int count) {
  constexpr int kMaxParts = 4;
  if (pending_ > 0 || count > kMaxParts) return AppendWhole(parts, count);
  msghdr message{};
  message.msg_iov = const_cast<iovec*>(parts);
  message.msg_iovlen = static_cast<std::size_t>(count);
  ssize_t sent;
  do {
    sent = ::sendmsg(target, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A broken connection takes nothing more; its hang-up is noticed at the
  // next poll. (Splicing into it would raise SIGPIPE.)
  if (sent < 0 && !WouldBlock()) return true;
  std::size_t skip = sent > 0 ? static_cast<std::size_t>(sent) : 0;
  // The pipe is empty, so the rest (no more than PIPE_BUF) fits in it.
  iovec rest[kMaxParts];
  int restCount = 0;
  for (int i = 0; i < count; ++i) {
    if (skip >= parts[i].iov_len) {
      skip -= parts[i].iov_len;
      continue;
    }
    rest[restCount++] = iovec{static_cast<std::uint8_t*>(parts[i].iov_base) + skip, parts[i].iov_len - skip};
    skip = 0;
  }
  return restCount == 0 || AppendWhole(rest, restCount);
}

std::size_t PipeQueue::AppendSome(const std::uint8_t* data, std::size_t size) {
  for (;;) {
    const ssize_t written = ::write(writeEnd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return 0;
    pending_ += static_cast<std::size_t>(written);
    return static_cast<std::size_t>(written);
  }
}

PipeQueue::Transfer PipeQueue::MoveFrom(int source, std::size_t size, std::size_t& moved) {
  moved = 0;
  for (;;) {
    const ssize_t got = ::splice(source, nullptr, writeEnd_, nullptr, size, kSpliceFlags);
    if (got > 0) {
      moved = static_cast<std::size_t>(got);
      pending_ += moved;
      return Transfer::Moved;
    }
    if (got == 0) return Transfer::SourceEnded;
    if (errno == EINTR) continue;
    if (!WouldBlock()) return Transfer::Failed;
    // Either end may be the one that cannot go on: ask the pipe.
    pollfd entry{writeEnd_, POLLOUT, 0};
    return ::poll(&entry, 1, 0) == 1 ? Transfer::SourceEmpty : Transfer::NoRoom;
  }
}

bool PipeQueue::Flush(int target) {
  while (pending_ > 0) {
    const ssize_t sent = ::splice(readEnd_, nullptr, target, nullptr, pending_, kSpliceFlags);
    if (sent > 0) {
      pending_ -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    return sent < 0 && WouldBlock();
  }
  return true;
}

}  // namespace qnet
