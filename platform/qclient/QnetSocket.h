// Small POSIX socket helpers shared by QClient and qnet-relay. Every socket
// they hand out is non-blocking and close-on-exec.
#ifndef OLVEN_QCLIENT_QNETSOCKET_H
#define OLVEN_QCLIENT_QNETSOCKET_H

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <string>
#include <string_view>

namespace qnet {

struct HostPort {
  std::string host;
  std::string port;
};

// What ends a client's wait early: a stop that came after the call that
// waits began. stops counts the stops (any thread adds to it); seen is its
// count when the call began, taken by the waiting thread.
struct StopMark {
  const std::atomic<std::uint64_t>* stops = nullptr;
  std::uint64_t seen = 0;
  bool Passed() const { return stops != nullptr && stops->load() != seen; }
};

// "host:port" or "[ipv6]:port", the port a decimal number 1 to 65535.
bool SplitHostPort(std::string_view text, HostPort& out);

// Connects to the first address of host that answers within timeoutMs;
// -1 when none does or when a stop passes the mark meanwhile.
int ConnectTo(const HostPort& target, int timeoutMs, const StopMark& mark);

// Between two processes of one machine there is no path whose bandwidth
// a congestion control could learn: one that paces (BBR) only spreads a
// frame over timer ticks, and segments sent partly by the writer and partly
// by the pacing timer or the peer's acknowledgements reach the peer out of
// order and are sent again. A connected socket whose peer is a loopback
// address therefore uses Reno, which every system allows; where it is
// refused the socket keeps the system's choice.
void PreferUnpacedIfLocal(int fd);

// A listening socket on bindAddress:port (port 0 picks a free one);
// -1 with error set on failure.
int ListenOn(const std::string& bindAddress, std::uint16_t port, std::uint16_t& boundPort,
             std::string& error);

// poll() that resumes after EINTR with the time that is left; a negative
// timeout waits without end.
int PollFor(pollfd* fds, nfds_t count, int timeoutMs);

// Waits up to timeoutMs (negative: without end) for events on fd, looking at
// the mark at least every kInterruptCheckMs; the events that came, 0 on
// time-out or when a stop passed the mark.
constexpr int kInterruptCheckMs = 50;
short WaitFor(int fd, short events, int timeoutMs, const StopMark& mark);
// Sleeps timeoutMs, or less when a stop passes the mark.
void SleepFor(int timeoutMs, const StopMark& mark);

void CloseSocket(int& fd);

// Milliseconds left until deadline, rounded up (so that a wait of 1 ms is
// not cut to 0 and spun), never negative.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline);

}  // namespace qnet

#endif
