/*
 * Queues socket bytes in fixed 64 KiB blocks counted by a shared BlockPool and writes them with
 * gathered sendmsg calls. Space and Commit fill the tail block, Append repeats them across blocks,
 * and Flush consumes from the front, returning each finished block to the pool.
 */
#include "OutputQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

namespace qnet {

std::size_t OutputQueue::TailRoom() const { return blocks_.empty() ? 0 : kBlockBytes - blocks_.back().end; }

std::uint8_t* OutputQueue::Space(std::size_t& room) {
  room = TailRoom();
  if (room == 0) {
    // A full or absent tail needs the pool's consent; Grew gets the count before the push so it
    // can tell a first block from a shared one.
    if (!pool_->MayGrow(blocks_.size())) return nullptr;
    pool_->Grew(blocks_.size());
    blocks_.push_back(Block{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kBlockBytes]), 0, 0});
    room = kBlockBytes;
  }
  return blocks_.back().bytes.get() + blocks_.back().end;
}

bool OutputQueue::CanTake(std::size_t size) const {
  return size <= TailRoom() || pool_->MayGrow(blocks_.size());
}

void OutputQueue::Append(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    std::size_t room = 0;
    std::uint8_t* space = Space(room);
    const std::size_t step = std::min(room, size);
    std::memcpy(space, data, step);
    Commit(step);
    data += step;
    size -= step;
  }
}

bool OutputQueue::Flush(int fd) {
  constexpr std::size_t kMaxPieces = 16;
  while (pending_ > 0) {
    iovec pieces[kMaxPieces];
    std::size_t count = 0;
    for (const Block& block : blocks_) {
      if (count == kMaxPieces) break;
      // At most 16 non-empty blocks go into one sendmsg; the outer loop sends the rest.
      if (block.end > block.begin) pieces[count++] = iovec{block.bytes.get() + block.begin, block.end - block.begin};
    }
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = count;
    const ssize_t written = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    // EAGAIN leaves the rest queued and counts as success; any other error reports failure.
    if (written < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    std::size_t left = static_cast<std::size_t>(written);
    pending_ -= left;
    // A front block is freed only once all kBlockBytes of it are sent; one sent up to its end but
    // not full stays to take more bytes.
    while (left > 0 || (!blocks_.empty() && blocks_.front().begin == kBlockBytes)) {
      Block& front = blocks_.front();
      const std::size_t step = std::min(left, front.end - front.begin);
      front.begin += step;
      left -= step;
      if (front.begin == kBlockBytes) {
        blocks_.pop_front();
        // Shrank gets the count after the pop, so freeing the only block returns no shared
        // allowance.
        pool_->Shrank(blocks_.size());
      } else if (left == 0) {
        break;
      }
    }
  }
  // The last block is kept for the next bytes while it has room; an empty
  // queue gives it back.
  if (pending_ == 0 && !blocks_.empty()) Clear();
  return true;
}

void OutputQueue::Clear() {
  while (!blocks_.empty()) {
    blocks_.pop_back();
    pool_->Shrank(blocks_.size());
  }
  pending_ = 0;
}

}  // namespace qnet
