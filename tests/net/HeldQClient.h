// A stand-in for the network library whose calls can be held at their
// entry, before they look at any stop, until the test lets them go: a stop
// given meanwhile stands for one that lands between the start of the
// plug-in's operation and the library's wait. It keeps the library's stop
// rule: InterruptWaits ends the waits whose mark it passes; a plain call's
// mark is the stop count when the call begins, a "Since" call's the count it
// is handed. A held Connect waits as for a relay that never answers and
// fails, a held SendPacketTo as for a peer that never reads; unheld ones
// connect and send at once. Every PollNetwork waits for its ms; no packet
// ever arrives. A wait that no stop ends gives up after
// kHeldQClientWaitBound, so that a test never hangs.
//
// The tests reach it through these exports, found with dlsym in the same
// loaded library that the plug-in uses; the state behind them has a mutex of
// its own, since the plug-in's thread and the test's thread both use it.
#ifndef OLVEN_TESTS_NET_HELDQCLIENT_H
#define OLVEN_TESTS_NET_HELDQCLIENT_H

#include <chrono>

constexpr std::chrono::seconds kHeldQClientWaitBound(5);

// How the last wait went.
struct HeldQClientWait {
  bool begun = false;           // a wait has begun since the last HoldNext
  bool stoppedAtStart = false;  // its mark was already passed when it began
  bool endedByStop = false;     // a stop ended it (else its time or bound did)
};

extern "C" {
// The next call of entry ("Connect", "PollNetwork" or "SendPacketTo", the
// plain or the "Since" form) holds at its entry until HeldQClient_Let.
typedef void (*HeldQClientHoldNextProc)(const char* entry);
// True once a call holds, within timeoutMs.
typedef bool (*HeldQClientAwaitHeldProc)(int timeoutMs);
typedef void (*HeldQClientLetProc)(void);
// True once the call let go has begun its wait, within timeoutMs.
typedef bool (*HeldQClientAwaitWaitProc)(int timeoutMs);
typedef HeldQClientWait (*HeldQClientLastWaitProc)(void);
}

#endif
