// Small POSIX socket helpers shared by QClient and qnet-relay. Every socket
// they hand out is non-blocking and close-on-exec.
#ifndef OLVEN_QCLIENT_QNETSOCKET_H
#define OLVEN_QCLIENT_QNETSOCKET_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <string>
#include <string_view>

#include "QnetWire.h"

namespace qnet {

struct HostPort {
  std::string host;
  std::string port;
};

// "host:port" or "[ipv6]:port", the port a decimal number 1 to 65535.
bool SplitHostPort(std::string_view text, HostPort& out);

// Connects to the first address of host that answers within timeoutMs;
// -1 when none does.
int ConnectTo(const HostPort& target, int timeoutMs);

// A listening socket on bindAddress:port (port 0 picks a free one);
// -1 with error set on failure.
int ListenOn(const std::string& bindAddress, std::uint16_t port, std::uint16_t& boundPort,
             std::string& error);

// poll() that resumes after EINTR with the time that is left.
int PollFor(pollfd* fds, nfds_t count, int timeoutMs);

enum class ReadStatus { Open, Closed };
// Reads what the socket holds now, at most maxBytes, into reader.
ReadStatus ReadAvailable(int fd, MessageReader& reader, std::size_t maxBytes);

void CloseSocket(int& fd);

// Milliseconds left until deadline, never negative.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline);

}  // namespace qnet

#endif
