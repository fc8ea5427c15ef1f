// qnet-relay's handling of what a client sends, on any stream: a relay runs
// on loopback in this process, one client sends the input and closes its
// side, and the relay must then close the connection within a few seconds,
// whatever the input was. A second client, registered as "peer", stays
// connected throughout and reads all it is sent, so that packets addressed
// to it are delivered and a sender that hangs up can be read to its end.
#include "FuzzSockets.h"
#include "RelayServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRelayAnswerMs = 20000;

int Connect(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0) std::abort();
  ConnectOrAbort(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, "the relay");
  return fd;
}

// Reads until the relay closes the connection; false when it has not
// within kRelayAnswerMs.
bool ReadUntilClosed(int fd) {
  char buffer[4096];
  for (;;) {
    if (!WaitReadable(fd, kRelayAnswerMs)) return false;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
  }
}

// Takes whatever is delivered to a client, until the relay lets it go.
void DrainForever(int fd) {
  char buffer[1 << 16];
  for (;;) {
    if (!WaitReadable(fd, kRelayAnswerMs)) continue;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got == 0 || (got < 0 && errno != EINTR)) return;
  }
}

struct Relay {
  qnet::RelayServer server{Config()};
  int peer = -1;

  static qnet::RelayConfig Config() {
    qnet::RelayConfig config;
    config.port = 0;
    return config;
  }

  Relay() {
    std::string error;
    if (!server.Start(error)) {
      std::fprintf(stderr, "relay: %s\n", error.c_str());
      std::abort();
    }
    std::thread([this] { server.Run(); }).detach();
    peer = Connect(server.Port());
    std::uint8_t hello[qnet::kMaxHeaderSize];
    const size_t helloSize = qnet::EncodeHeader(hello, qnet::MessageType::Hello, "peer", 0);
    send(peer, hello, helloSize, MSG_NOSIGNAL);
    std::thread([fd = peer] { DrainForever(fd); }).detach();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lives for the whole process: the relay thread serves until exit.
  static Relay* relay = new Relay;
  const int fd = Connect(relay->server.Port());
  for (size_t sent = 0; sent < size;) {
    const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the relay dropped the connection
    sent += static_cast<size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  const bool closed = ReadUntilClosed(fd);
  close(fd);
  if (!closed) {
    std::fprintf(stderr, "the relay kept a closed client's connection open\n");
    std::abort();
  }
  return 0;
}
