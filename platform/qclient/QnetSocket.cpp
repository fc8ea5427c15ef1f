/*
 * Resolves, connects and listens with POSIX sockets for both the client and the relay side.
 * SplitHostPort turns text into a HostPort, and ConnectTo and ListenOn resolve it with getaddrinfo
 * and try each address in turn, closing through CloseSocket any socket that fails part way. The
 * waiting helpers turn a millisecond time-out into a steady-clock deadline and wait in slices of
 * at most kInterruptCheckMs, so that a StopMark is looked at between slices. MillisecondsUntil
 * turns a deadline back into the budget for the next slice.
 */
#include "QnetSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qnet {

namespace {

// Adds O_NONBLOCK to the flags already set rather than replacing them; false when either fcntl
// call fails.
bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Five digits at most keep value below 100000, so the unsigned sum cannot overflow; "0" and
// "65536" fail the range check, and a sign or space fails the digit check.
bool IsDecimalPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

// Owns a getaddrinfo result, so every return path of ConnectTo and ListenOn frees it.
struct AddressList {
  addrinfo* head = nullptr;
  ~AddressList() {
    if (head != nullptr) ::freeaddrinfo(head);
  }
};

bool IsLoopback(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  }
  if (address.ss_family != AF_INET6) return false;
  const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

// Finishes a non-blocking connect within timeoutMs.
bool AwaitConnected(int fd, int timeoutMs, const StopMark& mark) {
  // A time-out or a stop gives 0; any events that came, POLLERR or POLLHUP included, go on to
  // SO_ERROR, which tells whether the connect itself succeeded.
  if (WaitFor(fd, POLLOUT, timeoutMs, mark) == 0) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

bool SplitHostPort(std::string_view text, HostPort& out) {
  // The last colon splits, so "[::1]:80" gives host "[::1]" and port "80"; a colon at 0 means an
  // empty host.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.front() == '[') {
    // "[]" has size 2 and fails: the brackets must hold at least one character.
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return false;  // a bare IPv6 address is ambiguous without brackets
  }
  if (!IsDecimalPort(port)) return false;
  // out is written only on success, never partly.
  out.host.assign(host);
  out.port.assign(port);
  return true;
}

int ConnectTo(const HostPort& target, int timeoutMs, const StopMark& mark) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is taken only as a number, as SplitHostPort checked it; no service names are looked
  // up.
  hints.ai_flags = AI_NUMERICSERV;
  AddressList addresses;
  if (::getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &addresses.head) != 0) return -1;

  // One deadline covers all addresses, so trying several still takes about timeoutMs in all; an
  // address reached after it has passed gets a wait of 0 and is given up unless already connected.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (addrinfo* a = addresses.head; a != nullptr; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (SetNonBlocking(fd)) {
      const int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
      // A non-blocking connect normally fails with EINPROGRESS; any other errno skips this
      // address.
      if (result == 0 || (errno == EINPROGRESS && AwaitConnected(fd, MillisecondsUntil(deadline), mark))) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        PreferUnpacedIfLocal(fd);
        return fd;
      }
    }
    CloseSocket(fd);
  }
  return -1;
}

void PreferUnpacedIfLocal(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  // A failed getpeername and a peer that is not loopback both leave the system's congestion
  // control alone.
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || !IsLoopback(peer)) return;
  static constexpr char kUnpaced[] = "reno";
  ::setsockopt(fd, IPPROTO_TCP, TCP_CONGESTION, kUnpaced, sizeof kUnpaced - 1);
}

int ListenOn(const std::string& bindAddress, std::uint16_t port, std::uint16_t& boundPort,
             std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  AddressList addresses;
  const std::string portText = std::to_string(port);
  const int lookup = ::getaddrinfo(bindAddress.c_str(), portText.c_str(), &hints, &addresses.head);
  if (lookup != 0) {
    error = "cannot resolve " + bindAddress + ": " + ::gai_strerror(lookup);
    return -1;
  }
  // Preset so that a list where every socket() call fails still reports something; a later bind or
  // listen failure replaces it with the errno text.
  error = "no usable address for " + bindAddress;
  for (addrinfo* a = addresses.head; a != nullptr; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    // getsockname must follow bind: with port 0 only it reports the port the system picked.
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 64) == 0 && SetNonBlocking(fd) &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) == 0) {
      boundPort = bound.ss_family == AF_INET6
                      ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                      : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
      error.clear();
      return fd;
    }
    // errno is read here, before CloseSocket, so it still belongs to the step that failed.
    error = "cannot listen on " + bindAddress + ":" + portText + ": " + std::strerror(errno);
    CloseSocket(fd);
  }
  return -1;
}

int PollFor(pollfd* fds, nfds_t count, int timeoutMs) {
  // The deadline is fixed once, so a retry after EINTR gets only what is left: 100 ms interrupted
  // after 30 ms retries with 70.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int result = ::poll(fds, count, timeoutMs < 0 ? -1 : MillisecondsUntil(deadline));
    if (result >= 0 || errno != EINTR) return result;
  }
}

short WaitFor(int fd, short events, int timeoutMs, const StopMark& mark) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Looked at before each slice, so a stop that came before the call returns 0 without polling.
    if (mark.Passed()) return 0;
    // Example: timeoutMs 120 polls 50, 50, then 20, after which left <= kInterruptCheckMs returns
    // 0; a negative timeoutMs polls 50 ms slices for ever.
    const int left = timeoutMs < 0 ? kInterruptCheckMs : MillisecondsUntil(deadline);
    pollfd entry{fd, events, 0};
    const int ready = PollFor(&entry, 1, std::min(left, kInterruptCheckMs));
    // A failed poll is reported as POLLERR, among the events, not as a time-out.
    if (ready < 0) return POLLERR;
    if (ready > 0) return entry.revents;
    if (timeoutMs >= 0 && left <= kInterruptCheckMs) return 0;
  }
}

void SleepFor(int timeoutMs, const StopMark& mark) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A zero or negative timeoutMs returns at once; otherwise a stop is noticed within one slice.
  for (int left = timeoutMs; left > 0 && !mark.Passed(); left = MillisecondsUntil(deadline))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kInterruptCheckMs)));
}

void CloseSocket(int& fd) {
  // Setting fd to -1 makes a second call close nothing.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace qnet
