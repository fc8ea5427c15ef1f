// The bytes waiting for one client's socket in the relay, in blocks of a
// fixed size. Blocks come from a pool shared by every client, so that the
// relay's total stays bounded as well as each client's share.
#ifndef OLVEN_QCLIENT_OUTPUTQUEUE_H
#define OLVEN_QCLIENT_OUTPUTQUEUE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace qnet {

constexpr std::size_t kBlockBytes = 64u * 1024u;
// What one block costs: its bytes plus its allocation and queue entry.
constexpr std::size_t kBlockCharge = kBlockBytes + 64;

// Counts the blocks that all queues hold. Every queue may always hold one
// block; blocks beyond the first come from a shared allowance.
class BlockPool {
 public:
  BlockPool(std::size_t blocksPerQueue, std::size_t sharedBlocks)
      : perQueue_(blocksPerQueue), shared_(sharedBlocks) {}
  bool MayGrow(std::size_t held) const {
    return held == 0 || (held < perQueue_ && sharedInUse_ < shared_);
  }
  void Grew(std::size_t heldBefore) {
    ++blocks_;
    if (heldBefore > 0) ++sharedInUse_;
  }
  void Shrank(std::size_t heldAfter) {
    --blocks_;
    if (heldAfter > 0) --sharedInUse_;
  }
  std::size_t ChargedBytes() const { return blocks_ * kBlockCharge; }

 private:
  std::size_t perQueue_;
  std::size_t shared_;
  std::size_t blocks_ = 0;
  std::size_t sharedInUse_ = 0;
};

class OutputQueue {
 public:
  explicit OutputQueue(BlockPool& pool) : pool_(&pool) {}
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;
  ~OutputQueue() { Clear(); }

  std::size_t Pending() const { return pending_; }
  // Room that can be written now without a new block.
  std::size_t TailRoom() const;
  // Free space at the end, taking a new block when the pool allows; null
  // when the queue may not grow.
  std::uint8_t* Space(std::size_t& room);
  void Commit(std::size_t size) {
    blocks_.back().end += size;
    pending_ += size;
  }
  // Whether size bytes (at most one block) can be appended now.
  bool CanTake(std::size_t size) const;
  // Appends data, which CanTake has admitted.
  void Append(const std::uint8_t* data, std::size_t size);
  // Writes what the socket takes; false when it failed.
  bool Flush(int fd);
  void Clear();

 private:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  BlockPool* pool_;
  std::deque<Block> blocks_;
  std::size_t pending_ = 0;
};

}  // namespace qnet

#endif
