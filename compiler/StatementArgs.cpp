#include "StatementArgs.h"

#include "PoolAllocator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

size_t LengthBytes(size_t length)
{
    size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
}

// The slot count takes the first byte: a statement holds at most 32.
constexpr size_t kCountBytes = 1;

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

// The size of the block that holds these texts.
size_t BlockSize(const std::string_view* texts, size_t count)
{
    size_t size = kCountBytes;
    for (size_t i = 0; i < count; ++i) size += LengthBytes(texts[i].size()) + texts[i].size() + 1;
    return size;
}

size_t BlockSize(const char* block)
{
    const char* at = block + kCountBytes;
    const size_t count = static_cast<unsigned char>(block[0]);
    for (size_t i = 0; i < count; ++i) {
        size_t length = 0;
        at = ReadLength(at, length) + length + 1;
    }
    return static_cast<size_t>(at - block);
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
    return *this;
}

void cStatementArgs::Release()
{
    if (block_) GiveBlock(block_, BlockSize(block_));
    block_ = nullptr;
}

std::string_view cStatementArgs::operator[](size_t slot) const
{
    if (slot >= size()) return std::string_view("", 0);
    const char* at = block_ + kCountBytes;
    for (size_t i = 0;; ++i) {
        size_t length = 0;
        at = ReadLength(at, length);
        if (i == slot) return std::string_view(at, length);
        at += length + 1;
    }
}

size_t cStatementArgs::size() const
{
    return block_ ? static_cast<unsigned char>(block_[0]) : 0;
}

void cStatementArgs::Assign(const std::string_view* texts, size_t count)
{
    if (count == 0) {
        Release();
        return;
    }
    // The texts may point into the block being replaced: it goes last.
    char* block = TakeBlock(BlockSize(texts, count));
    block[0] = static_cast<char>(count);
    char* at = block + kCountBytes;
    for (size_t i = 0; i < count; ++i) {
        at = WriteLength(at, texts[i].size());
        if (!texts[i].empty()) std::memcpy(at, texts[i].data(), texts[i].size());
        at += texts[i].size();
        *at++ = '\0';
    }
    Release();
    block_ = block;
}

void cStatementArgs::Set(size_t slot, std::string_view text)
{
    // The texts may point into the block being replaced: copied first.
    const size_t count = std::max(size(), slot + 1);
    std::vector<std::string> copies(count);
    for (size_t i = 0; i < count; ++i) copies[i] = i == slot ? std::string(text) : std::string((*this)[i]);
    std::vector<std::string_view> views(copies.begin(), copies.end());
    Assign(views.data(), count);
}
