// Waits of a test for another thread, process or socket: each looks for
// evidence that the other side has reached a point (a counter, a state, a
// message), never for a fixed time, and each has a bound, so that a test
// fails with a message instead of hanging.
#ifndef OLVEN_TESTS_SUPPORT_WAITFOR_H
#define OLVEN_TESTS_SUPPORT_WAITFOR_H

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Long enough for a starved thread in a sanitizer build on two loaded
// cores; an awaited thing that takes longer did not happen.
inline constexpr std::chrono::milliseconds kEvidenceBound = std::chrono::seconds(20);

// Checks `condition` again and again until it holds; false when it still
// does not hold after `bound`. Use as
//   ASSERT_TRUE(WaitUntil([&] { ... })) << "what did not happen";
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds bound = kEvidenceBound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        // Only the pace of the checks: the other side's progress decides
        // when the wait ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Calls `stop` again and again until the call it is meant to end, running
// on another thread, sets `returned`. A stop that lands before that call
// has begun ends nothing, so one stop alone could leave the test waiting
// for ever. A call that does not return within `bound` keeps its thread,
// which can neither be joined nor left behind: the program ends with
// `what` on the error output.
template <typename Stop>
void StopUntilReturned(Stop stop, const std::atomic<bool>& returned, const char* what,
                       std::chrono::milliseconds bound = kEvidenceBound)
{
    const bool ended = WaitUntil(
        [&] {
            if (returned.load())
                return true;
            stop();
            return returned.load();
        },
        bound);
    if (!ended) {
        std::fprintf(stderr, "%s: the call did not return within %lld ms of stopping\n", what,
                     static_cast<long long>(bound.count()));
        std::abort();
    }
}

#endif
