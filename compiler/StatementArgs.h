// cStatementArgs - the argument texts of a statement, packed into one block.
//
// There is a line record for every line of the program, expansions
// included, and each is copied as it moves between phases: one heap block
// per statement instead of one string per argument keeps them small. A slot
// never written reads as the empty text, as an unused slot holds.
//
// A slot may also refer to a shared text instead of holding its bytes: a
// long define value put in place on many lines is then kept once.
#ifndef OLVEN_COMPILER_STATEMENTARGS_H
#define OLVEN_COMPILER_STATEMENTARGS_H

#include <cstddef>
#include <utility>
#include <string_view>

#include "SharedText.h"

class cStatementArgs {
public:
    cStatementArgs() = default;
    cStatementArgs(const cStatementArgs& other);
    cStatementArgs& operator=(const cStatementArgs& other);
    cStatementArgs(cStatementArgs&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    cStatementArgs& operator=(cStatementArgs&& other) noexcept
    {
        std::swap(block_, other.block_);
        return *this;
    }
    ~cStatementArgs() { Release(); }

    // The text of a slot. A NUL byte follows it, so that its data() can go
    // to the C library's number conversions.
    std::string_view operator[](size_t slot) const;

    // The number of slots stored: those up to the last one written.
    size_t size() const;

    // The texts of the first `count` slots, read in one walk of the block.
    void Read(std::string_view* texts, size_t count) const;

    // Replaces every slot by the `count` texts given.
    void Assign(const std::string_view* texts, size_t count);

    // Replaces one slot and keeps the others.
    void Set(size_t slot, std::string_view text);

    // Replaces the `count` slots listed in `slots` by `texts`, all in one
    // rebuild of the block, and keeps the others.
    void Set(const size_t* slots, const std::string_view* texts, size_t count);

    // Replaces one slot by a reference to `text` and keeps the others. A
    // short text, and a slot beyond the 32 that a statement uses, get a copy.
    void Share(size_t slot, const cSharedText& text);

private:
    void Release();
    // `shared`, when not null, holds per change the shared text the slot
    // refers to, or null for a slot that holds its own bytes.
    void Replace(const size_t* slots, const std::string_view* texts, const void* const* shared, size_t changes);

    // The slot count (the top bit set when a slot refers to a shared text,
    // followed then by the mask of those slots), then every slot: its length
    // (7 bits a byte, low bits first, the top bit marking that more follow)
    // and its bytes and a NUL, or the shared text it refers to. Taken from
    // the block pools, being small and many.
    char* block_ = nullptr;
};

#endif
