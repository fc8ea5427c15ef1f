/*
 * Holds the bytes waiting for one socket in a non-blocking kernel pipe, counted in pending_. Send
 * writes a message straight to the socket when nothing waits, Append writes it into the pipe, and
 * MoveFrom splices socket bytes into the pipe. Any part of a message the pipe refuses stays in
 * rest_, and until MoveRestIntoPipe empties rest_, Append, Send and MoveFrom take nothing. Flush
 * first empties rest_ into the pipe, then splices the pipe into the target.
 */
#include "PipeQueue.h"

#include <cerrno>
#include <cstring>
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
  // Both ends are non-blocking, so a full pipe makes writev, write and splice fail with EAGAIN
  // instead of stalling the caller.
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  // Past the system's allowance for pipes the request fails and the pipe
  // keeps the size it has; both bound the queue alike.
  ::fcntl(writeEnd_, F_SETPIPE_SZ, static_cast<int>(kWantedCapacity));
  // The size is read back because the system may grant less than asked; a failed query leaves
  // capacity_ at 0.
  const int size = ::fcntl(writeEnd_, F_GETPIPE_SZ);
  capacity_ = size > 0 ? static_cast<std::size_t>(size) : 0;
  pending_ = 0;
  return true;
}

void PipeQueue::Close() {
  CloseSocket(readEnd_);
  CloseSocket(writeEnd_);
  pending_ = 0;
  restBegin_ = restEnd_ = 0;
}

bool PipeQueue::Append(const std::uint8_t* data, std::size_t size) {
  const iovec part{const_cast<std::uint8_t*>(data), size};
  return Append(&part, 1);
}

bool PipeQueue::Append(const iovec* parts, int count) {
  if (RestWaiting() || !Fits(parts, count)) return false;
  Take(parts, count, 0);
  return true;
}

bool PipeQueue::Send(int target, const iovec* parts, int count) {
  if (RestWaiting() || !Fits(parts, count)) return false;
  // Bytes already in the pipe must reach the socket first, so the new message queues behind them
  // to keep the order.
  if (pending_ > 0) {
    Take(parts, count, 0);
    return true;
  }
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
  // When the socket would block, sent is -1 and the whole message goes to the pipe.
  Take(parts, count, sent > 0 ? static_cast<std::size_t>(sent) : 0);
  return true;
}

bool PipeQueue::Fits(const iovec* parts, int count) {
  std::size_t size = 0;
  for (int i = 0; i < count; ++i) size += parts[i].iov_len;
  return count <= kMaxParts && size <= kMaxMessageSize;
}

void PipeQueue::Take(const iovec* parts, int count, std::size_t skip) {
  // Take only runs while rest_ is empty, so the buffer restarts at offset 0.
  restBegin_ = restEnd_ = 0;
  iovec rest[kMaxParts];
  int restCount = 0;
  for (int i = 0; i < count && restCount < kMaxParts; ++i) {
    if (skip >= parts[i].iov_len) {
      skip -= parts[i].iov_len;
      continue;
    }
    // With parts of 100 and 50 bytes and skip 120, the first part is passed over and the second
    // starts at byte 20, leaving 30 bytes.
    rest[restCount++] = iovec{static_cast<std::uint8_t*>(parts[i].iov_base) + skip, parts[i].iov_len - skip};
    skip = 0;
  }
  if (restCount == 0) return;
  ssize_t written;
  do {
    written = ::writev(writeEnd_, rest, restCount);
  } while (written < 0 && errno == EINTR);
  std::size_t taken = written > 0 ? static_cast<std::size_t>(written) : 0;
  pending_ += taken;
  for (int i = 0; i < restCount; ++i) {
    if (taken >= rest[i].iov_len) {
      taken -= rest[i].iov_len;
      continue;
    }
    const std::size_t size = rest[i].iov_len - taken;
    // Fits capped the message at kMaxMessageSize, so what the pipe refused always fits in rest_.
    std::memcpy(rest_ + restEnd_, static_cast<const std::uint8_t*>(rest[i].iov_base) + taken, size);
    restEnd_ += size;
    taken = 0;
  }
}

void PipeQueue::MoveRestIntoPipe() {
  while (RestWaiting()) {
    const ssize_t written = ::write(writeEnd_, rest_ + restBegin_, restEnd_ - restBegin_);
    if (written < 0 && errno == EINTR) continue;
    // When the pipe is full, the rest stays and keeps new messages out until a later Flush.
    if (written <= 0) return;
    pending_ += static_cast<std::size_t>(written);
    restBegin_ += static_cast<std::size_t>(written);
  }
  restBegin_ = restEnd_ = 0;
}

PipeQueue::Transfer PipeQueue::MoveFrom(int source, std::size_t size, std::size_t& moved) {
  moved = 0;
  if (RestWaiting()) return Transfer::NoRoom;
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
    // The zero-timeout poll tells the cases apart: a pipe with room means the source had nothing
    // to give.
    return ::poll(&entry, 1, 0) == 1 ? Transfer::SourceEmpty : Transfer::NoRoom;
  }
}

bool PipeQueue::Flush(int target) {
  for (;;) {
    MoveRestIntoPipe();
    if (pending_ == 0) return true;
    const ssize_t sent = ::splice(readEnd_, nullptr, target, nullptr, pending_, kSpliceFlags);
    if (sent > 0) {
      pending_ -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    // True when the target would block, so the caller retries later; false on any other error or
    // when splice returns 0.
    return sent < 0 && WouldBlock();
  }
}

}  // namespace qnet
