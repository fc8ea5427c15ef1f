#include "StatementArgs.h"

#include "PoolAllocator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The helpers below run for every argument of every line: they are inlined,
// and a block without references is read exactly as if there were none.
namespace {

// The slot count takes the first byte, with room for every slot a statement
// can have; its top bit marks a block with references, which then holds the
// mask of its shared slots in the next four bytes. Only the first 32 slots,
// all that a statement uses, may be shared.
constexpr size_t kCountBytes = 1;
constexpr unsigned char kCountMask = 0x7F;
constexpr unsigned char kHasReferences = 0x80;
constexpr size_t kMaskBytes = sizeof(uint32_t);
constexpr size_t kMaxSharedSlot = 32;
constexpr size_t kMaxSlots = kCountMask;
constexpr size_t kReferenceBytes = sizeof(const void*);
// A text this short is copied into the block: a reference, with the count
// it keeps and the work of keeping it, would save nothing.
constexpr size_t kCopiedTextBytes = 64;

// One slot as it is read or about to be written: `shared` is the identity
// of the shared text it refers to, or null when it holds its own bytes.
struct cSlot {
    std::string_view text;
    const void* shared;
};

[[gnu::always_inline]] inline size_t LengthBytes(size_t length)
{
    size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
}

[[gnu::always_inline]] inline const char* ReadLength(const char* at, size_t& length)
{
    length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return at;
    }
}

[[gnu::always_inline]] inline char* WriteLength(char* at, size_t length)
{
    for (; length >= 0x80; length >>= 7) *at++ = static_cast<char>((length & 0x7F) | 0x80);
    *at++ = static_cast<char>(length);
    return at;
}

[[gnu::always_inline]] inline size_t SlotCount(const char* block)
{
    return static_cast<unsigned char>(block[0]) & kCountMask;
}

[[gnu::always_inline]] inline bool HasReferences(const char* block)
{
    return (static_cast<unsigned char>(block[0]) & kHasReferences) != 0;
}

// Bit i set: slot i refers to a shared text.
[[gnu::always_inline]] inline uint32_t SharedMask(const char* block)
{
    uint32_t mask = 0;
    if (HasReferences(block)) std::memcpy(&mask, block + kCountBytes, kMaskBytes);
    return mask;
}

[[gnu::always_inline]] inline const char* FirstSlot(const char* block)
{
    return block + kCountBytes + (HasReferences(block) ? kMaskBytes : 0);
}

[[gnu::always_inline]] inline bool IsShared(uint32_t mask, size_t slot)
{
    return slot < kMaxSharedSlot && ((mask >> slot) & 1) != 0;
}

// Where the slot after the one at `at` begins. The shared text a slot
// refers to is not read.
[[gnu::always_inline]] inline const char* SkipSlot(const char* at, bool shared)
{
    size_t length = 0;
    at = ReadLength(at, length);
    return at + (shared ? kReferenceBytes : length + 1);
}

[[gnu::always_inline]] inline const char* ReadSlot(const char* at, bool shared, cSlot& slot)
{
    size_t length = 0;
    at = ReadLength(at, length);
    if (shared) {
        std::memcpy(&slot.shared, at, kReferenceBytes);
        slot.text = std::string_view(cSharedText::TextOf(slot.shared).data(), length);
        return at + kReferenceBytes;
    }
    slot = {std::string_view(at, length), nullptr};
    return at + length + 1;
}

[[gnu::always_inline]] inline char* WriteSlot(char* at, const cSlot& slot)
{
    at = WriteLength(at, slot.text.size());
    if (slot.shared) {
        std::memcpy(at, &slot.shared, kReferenceBytes);
        return at + kReferenceBytes;
    }
    if (!slot.text.empty()) std::memcpy(at, slot.text.data(), slot.text.size());
    at += slot.text.size();
    *at++ = '\0';
    return at;
}

[[gnu::always_inline]] inline size_t SlotBytes(const cSlot& slot)
{
    return LengthBytes(slot.text.size()) + (slot.shared ? kReferenceBytes : slot.text.size() + 1);
}

size_t BlockSize(const char* block)
{
    const char* at = FirstSlot(block);
    const size_t count = SlotCount(block);
    if (!HasReferences(block)) {
        for (size_t i = 0; i < count; ++i) at = SkipSlot(at, false);
    } else {
        const uint32_t mask = SharedMask(block);
        for (size_t i = 0; i < count; ++i) at = SkipSlot(at, IsShared(mask, i));
    }
    return static_cast<size_t>(at - block);
}

// Calls `visit` with the identity of every shared text the block refers to.
template <typename Visit>
void ForEachReference(const char* block, Visit visit)
{
    const uint32_t mask = SharedMask(block);
    if (mask == 0) return;
    const char* at = FirstSlot(block);
    cSlot slot;
    for (size_t i = 0; i < SlotCount(block); ++i) {
        const bool shared = IsShared(mask, i);
        if (!shared) {
            at = SkipSlot(at, false);
            continue;
        }
        size_t length = 0;
        at = ReadLength(at, length);
        std::memcpy(&slot.shared, at, kReferenceBytes);
        visit(slot.shared);
        at += kReferenceBytes;
    }
}

// A new block holding `slots`, with a reference of its own on every shared
// text among them. Only slots below kMaxSharedSlot may be shared.
char* Build(const cSlot* slots, size_t count)
{
    size_t size = kCountBytes;
    uint32_t mask = 0;
    for (size_t i = 0; i < count; ++i) {
        size += SlotBytes(slots[i]);
        if (slots[i].shared) mask |= uint32_t{1} << i;
    }
    if (mask != 0) size += kMaskBytes;
    char* block = TakeBlock(size);
    block[0] = static_cast<char>(count | (mask != 0 ? kHasReferences : 0));
    if (mask != 0) std::memcpy(block + kCountBytes, &mask, kMaskBytes);
    char* at = block + kCountBytes + (mask != 0 ? kMaskBytes : 0);
    for (size_t i = 0; i < count; ++i) {
        at = WriteSlot(at, slots[i]);
        if (slots[i].shared) cSharedText::AddReference(slots[i].shared);
    }
    return block;
}

} // namespace

cStatementArgs::cStatementArgs(const cStatementArgs& other)
{
    *this = other;
}

cStatementArgs& cStatementArgs::operator=(const cStatementArgs& other)
{
    if (this == &other) return *this;
    Release();
    if (!other.block_) return *this;
    const size_t size = BlockSize(other.block_);
    block_ = TakeBlock(size);
    std::memcpy(block_, other.block_, size);
    ForEachReference(block_, [](const void* shared) { cSharedText::AddReference(shared); });
    return *this;
}

void cStatementArgs::Release()
{
    if (!block_) return;
    const size_t size = BlockSize(block_);
    ForEachReference(block_, [](const void* shared) { cSharedText::DropReference(shared); });
    GiveBlock(block_, size);
    block_ = nullptr;
}

std::string_view cStatementArgs::operator[](size_t slot) const
{
    if (slot >= size()) return std::string_view("", 0);
    cSlot read;
    if (!HasReferences(block_)) {
        const char* at = block_ + kCountBytes;
        for (size_t i = 0; i < slot; ++i) at = SkipSlot(at, false);
        ReadSlot(at, false, read);
        return read.text;
    }
    const uint32_t mask = SharedMask(block_);
    const char* at = FirstSlot(block_);
    for (size_t i = 0; i < slot; ++i) at = SkipSlot(at, IsShared(mask, i));
    ReadSlot(at, IsShared(mask, slot), read);
    return read.text;
}

size_t cStatementArgs::size() const
{
    return block_ ? SlotCount(block_) : 0;
}

void cStatementArgs::Assign(const std::string_view* texts, size_t count)
{
    if (count == 0) {
        Release();
        return;
    }
    size_t size = kCountBytes;
    for (size_t i = 0; i < count; ++i) size += LengthBytes(texts[i].size()) + texts[i].size() + 1;
    // The texts may point into the block being replaced: it goes last.
    char* block = TakeBlock(size);
    block[0] = static_cast<char>(count);
    char* at = block + kCountBytes;
    for (size_t i = 0; i < count; ++i) at = WriteSlot(at, {texts[i], nullptr});
    Release();
    block_ = block;
}

void cStatementArgs::Read(std::string_view* texts, size_t count) const
{
    const size_t stored = std::min(count, size());
    if (stored != 0) {
        const uint32_t mask = SharedMask(block_);
        const char* at = FirstSlot(block_);
        cSlot read;
        for (size_t i = 0; i < stored; ++i) {
            at = ReadSlot(at, IsShared(mask, i), read);
            texts[i] = read.text;
        }
    }
    for (size_t i = stored; i < count; ++i) texts[i] = std::string_view("", 0);
}

void cStatementArgs::Set(size_t slot, std::string_view text)
{
    Replace(&slot, &text, nullptr, 1);
}

void cStatementArgs::Set(const size_t* slots, const std::string_view* texts, size_t count)
{
    Replace(slots, texts, nullptr, count);
}

void cStatementArgs::Share(size_t slot, const cSharedText& text)
{
    const std::string_view view = text.str();
    if (view.size() <= kCopiedTextBytes || slot >= kMaxSharedSlot) {
        Replace(&slot, &view, nullptr, 1);
        return;
    }
    const void* const identity = text.Identity();
    Replace(&slot, &view, &identity, 1);
}

void cStatementArgs::Replace(const size_t* changed, const std::string_view* texts, const void* const* shared,
                             size_t changes)
{
    if (changes == 0) return;
    cSlot slots[kMaxSlots];
    size_t count = size();
    for (size_t c = 0; c < changes; ++c) count = std::max(count, changed[c] + 1);
    if (block_) {
        const uint32_t mask = SharedMask(block_);
        const char* at = FirstSlot(block_);
        for (size_t i = 0; i < size(); ++i) at = ReadSlot(at, IsShared(mask, i), slots[i]);
    }
    for (size_t i = size(); i < count; ++i) slots[i] = {std::string_view(), nullptr};
    for (size_t c = 0; c < changes; ++c) slots[changed[c]] = {texts[c], shared ? shared[c] : nullptr};
    // The texts may point into the block being replaced: it goes last.
    char* block = Build(slots, count);
    Release();
    block_ = block;
}
