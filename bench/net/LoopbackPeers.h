// What the network benchmarks share: child processes, whole reads and
// writes on blocking sockets, a plain TCP loopback connection whose far end
// a child process echoes, and the median of rounds.
#ifndef OLVEN_BENCH_NET_LOOPBACKPEERS_H
#define OLVEN_BENCH_NET_LOOPBACKPEERS_H

#include <algorithm>
#include <chrono>
#include <arpa/inet.h>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace loopback {

// Runs body in a child process, which ends when body returns.
template <typename Body>
pid_t Fork(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  return pid;
}

// Holds a child process back until this process lets it go on: made before
// the fork, awaited in the child, released here. The relay drops a packet
// for a name that nobody holds yet, so a child greets a client of this
// process only once that client has connected.
class GoAhead {
 public:
  GoAhead() {
    if (::pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
  }
  ~GoAhead() {
    CloseEnd(0);
    CloseEnd(1);
  }
  GoAhead(const GoAhead&) = delete;
  GoAhead& operator=(const GoAhead&) = delete;

  // In the child: false when this process gave up instead.
  bool Await() {
    CloseEnd(1);
    char go = 0;
    return ends_[0] >= 0 && ::read(ends_[0], &go, 1) == 1;
  }
  // In this process: lets the child go on, or makes its Await fail.
  bool Release(bool goOn) {
    CloseEnd(0);
    const bool told = goOn && ends_[1] >= 0 && ::write(ends_[1], "g", 1) == 1;
    CloseEnd(1);
    return told;
  }

 private:
  void CloseEnd(int end) {
    if (ends_[end] >= 0) ::close(ends_[end]);
    ends_[end] = -1;
  }
  int ends_[2];
};

inline void Reap(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

inline bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Both ends of a blocking loopback TCP connection, Nagle off on both, as
// QClient has it.
struct TcpPair {
  int near = -1;
  int far = -1;
  TcpPair() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    near = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(near, reinterpret_cast<sockaddr*>(&address), sizeof address);
    far = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    const int on = 1;
    ::setsockopt(near, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(far, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~TcpPair() {
    if (near >= 0) ::close(near);
    if (far >= 0) ::close(far);
  }
  TcpPair(const TcpPair&) = delete;
  TcpPair& operator=(const TcpPair&) = delete;
};

// A loopback connection whose far end a child process answers: for every
// request of requestBytes, a reply of replyBytes (the request's first bytes,
// zeros past them), until the connection closes.
struct PlainEcho {
  TcpPair pair;
  pid_t answerer = -1;
  PlainEcho(std::size_t requestBytes, std::size_t replyBytes) {
    const int near = pair.near;
    const int far = pair.far;
    answerer = Fork([=] {
      ::close(near);
      std::vector<std::uint8_t> buffer(std::max(requestBytes, replyBytes));
      while (ReadAll(far, buffer.data(), requestBytes) && WriteAll(far, buffer.data(), replyBytes)) {
      }
    });
    ::close(far);
    pair.far = -1;
  }
  ~PlainEcho() {
    ::close(pair.near);
    pair.near = -1;
    Reap(answerer);
  }
  int Socket() const { return pair.near; }
};

// A frame of size bytes, each depending on its place.
inline std::vector<std::uint8_t> PatternFrame(std::size_t size) {
  std::vector<std::uint8_t> frame(size);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 13);
  return frame;
}

// Writes frames copies of frame to socket, each answered by ackBytes, with
// at most inFlight unanswered; frames per second.
inline double PlainFramesPerSecond(int socket, const std::vector<std::uint8_t>& frame, std::size_t ackBytes,
                                   int inFlight, int frames) {
  std::vector<std::uint8_t> ack(ackBytes);
  const auto start = std::chrono::steady_clock::now();
  int acked = 0;
  for (int sent = 0; sent < frames; ++sent) {
    if (sent - acked == inFlight && ReadAll(socket, ack.data(), ackBytes)) ++acked;
    WriteAll(socket, frame.data(), frame.size());
  }
  while (acked < frames && ReadAll(socket, ack.data(), ackBytes)) ++acked;
  return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

}  // namespace loopback

#endif
