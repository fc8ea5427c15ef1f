#include "StatementArgs.h"

#include "PoolAllocator.h"

#include <cstdint>
#include <cstring>

namespace {

// The slot count takes the first byte, with room for every slot a statement
// can have; its top bit marks a block with references.
constexpr size_t kCountBytes = 1;
constexpr unsigned char kCountMask = 0x7F;
constexpr unsigned char kHasReferences = 0x80;
constexpr size_t kMaxSlots = kCountMask;
constexpr size_t kReferenceBytes = sizeof(const void*);

// One slot as it is read or about to be written: `shared` is the identity
// of the shared text it refers to, or null when it holds its own bytes.
struct cSlot {
    std::string_view text;
    const void* shared = nullptr;
};

size_t LengthBytes(size_t length)
{
    size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
}

const char* ReadLength(const char* at, size_t& length)
{
    length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return at;
    }
}

char* WriteLength(char* at, size_t length)
{
    for (; length >= 0x80; length >>= 7) *at++ = static_cast<char>((length & 0x7F) | 0x80);
    *at++ = static_cast<char>(length);
    return at;
}

size_t Header(const cSlot& slot)
{
    return slot.text.size() << 1 | (slot.shared ? 1 : 0);
}

size_t SlotBytes(const cSlot& slot)
{
    return LengthBytes(Header(slot)) + (slot.shared ? kReferenceBytes : slot.text.size() + 1);
}

// Reads the slot at `at` and returns where the next one begins.
const char* ReadSlot(const char* at, cSlot& slot)
{
    size_t header = 0;
    at = ReadLength(at, header);
    const size_t length = header >> 1;
    if (header & 1) {
        std::memcpy(&slot.shared, at, kReferenceBytes);
        slot.text = std::string_view(cSharedText::TextOf(slot.shared).data(), length);
        return at + kReferenceBytes;
    }
    slot = {std::string_view(at, length), nullptr};
    return at + length + 1;
}

char* WriteSlot(char* at, const cSlot& slot)
{
    at = WriteLength(at, Header(slot));
    if (slot.shared) {
        std::memcpy(at, &slot.shared, kReferenceBytes);
        return at + kReferenceBytes;
    }
    if (!slot.text.empty()) std::memcpy(at, slot.text.data(), slot.text.size());
    at += slot.text.size();
    *at++ = '\0';
    return at;
}

size_t SlotCount(const char* block)
{
    return static_cast<unsigned char>(block[0]) & kCountMask;
}

bool HasReferences(const char* block)
{
    return (static_cast<unsigned char>(block[0]) & kHasReferences) != 0;
}

// Where the slot after the one at `at` begins; `shared` learns the identity
// the slot refers to, or null. The shared text itself is not read.
const char* SkipSlot(const char* at, const void*& shared)
{
    size_t header = 0;
    at = ReadLength(at, header);
    shared = nullptr;
    if (header & 1) {
        std::memcpy(&shared, at, kReferenceBytes);
        return at + kReferenceBytes;
    }
    return at + (header >> 1) + 1;
}

size_t BlockSize(const char* block)
{
    const char* at = block + kCountBytes;
    const void* shared = nullptr;
    for (size_t i = 0; i < SlotCount(block); ++i) at = SkipSlot(at, shared);
    return static_cast<size_t>(at - block);
}

// Calls `visit` with the identity of every shared text the block refers to.
template <typename Visit>
void ForEachReference(const char* block, Visit visit)
{
    if (!HasReferences(block)) return;
    const char* at = block + kCountBytes;
    const void* shared = nullptr;
    for (size_t i = 0; i < SlotCount(block); ++i) {
        at = SkipSlot(at, shared);
        if (shared) visit(shared);
    }
}

// A new block holding `slots`, with a reference of its own on every shared
// text among them.
char* Build(const cSlot* slots, size_t count)
{
    size_t size = kCountBytes;
    bool references = false;
    for (size_t i = 0; i < count; ++i) {
        size += SlotBytes(slots[i]);
        references = references || slots[i].shared;
    }
    char* block = TakeBlock(size);
    block[0] = static_cast<char>(count | (references ? kHasReferences : 0));
    char* at = block + kCountBytes;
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
    const char* at = block_ + kCountBytes;
    cSlot read;
    for (size_t i = 0;; ++i) {
        at = ReadSlot(at, read);
        if (i == slot) return read.text;
    }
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
    cSlot slots[kMaxSlots];
    for (size_t i = 0; i < count; ++i) slots[i].text = texts[i];
    // The texts may point into the block being replaced: it goes last.
    char* block = Build(slots, count);
    Release();
    block_ = block;
}

void cStatementArgs::Set(size_t slot, std::string_view text)
{
    Replace(slot, text, nullptr);
}

void cStatementArgs::Share(size_t slot, const cSharedText& text)
{
    if (text.empty())
        Replace(slot, std::string_view(), nullptr);
    else
        Replace(slot, text.str(), text.Identity());
}

void cStatementArgs::Replace(size_t slot, std::string_view text, const void* shared)
{
    cSlot slots[kMaxSlots];
    const size_t count = slot < size() ? size() : slot + 1;
    const char* at = block_ ? block_ + kCountBytes : nullptr;
    for (size_t i = 0; i < size(); ++i) at = ReadSlot(at, slots[i]);
    slots[slot] = {text, shared};
    // The text may point into the block being replaced: it goes last.
    char* block = Build(slots, count);
    Release();
    block_ = block;
}
