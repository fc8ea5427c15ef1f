// The one account of the memory a compilation holds.
//
// The text budget counts text and line records as each is made and names
// what grew; it is the early, precise check. This account is the guarantee
// beneath it: OlvenComp takes every allocation through it (see
// CountedAllocation.cpp), so a record that no charge names is counted all
// the same. An allocation that would take what the program holds past the
// cap is refused, and the compilation ends with an ERROR at the line being
// compiled, exit status 255, like any other ERROR.
//
// The compiler has one thread; the counts are atomic all the same, at the
// price of one relaxed addition per allocation.
#ifndef OLVEN_COMPILER_MEMORYACCOUNT_H
#define OLVEN_COMPILER_MEMORYACCOUNT_H

#include <atomic>
#include <cstddef>

// The cap, and the environment variable that lowers it (in MiB): tests
// reach the cap with small scripts. A value above the cap, or not a number,
// changes nothing.
constexpr size_t kMemoryCapBytes = size_t{1} << 30;
constexpr const char* kMemoryCapVariable = "OLVEN_COMPILER_MEMORY_MIB";

// What the program holds, and the cap in force; only the functions below
// change them.
extern std::atomic<size_t> gMemoryHeld;
extern std::atomic<size_t> gMemoryCap;

// Sets the cap from kMemoryCapVariable and counts the program's own
// resident pages, so that the cap bounds the whole process.
void OpenMemoryAccount();

// Out of line: whether `bytes`, already counted, may stay counted. The
// first refusal ends the compilation; the report, and the process's end
// after it, take what they need.
bool AcceptBeyondCap(size_t bytes);

// Counts `bytes` that are about to be held; false when they are refused.
inline bool ChargeMemory(size_t bytes)
{
    const size_t held = gMemoryHeld.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    return held <= gMemoryCap.load(std::memory_order_relaxed) || AcceptBeyondCap(bytes);
}

inline void ReleaseMemory(size_t bytes)
{
    gMemoryHeld.fetch_sub(bytes, std::memory_order_relaxed);
}

// The ERROR of a refused allocation, at the line being compiled: it ends the
// compilation like any ERROR.
void ReportMemoryCapReached();

#endif
