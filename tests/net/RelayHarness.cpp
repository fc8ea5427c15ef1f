#include "RelayHarness.h"

#include "support/WaitFor.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <fstream>
#include <unistd.h>

RelayProgram::RelayProgram() : process_({OLVEN_BIN_DIR "/qnet-relay", "--port", "0"}) {
  unsigned port = 0;
  EXPECT_EQ(std::sscanf(process_.ReadLine().c_str(), "listening on 127.0.0.1:%u", &port), 1);
  port_ = static_cast<std::uint16_t>(port);
}

RelayProgram::~RelayProgram() {
  process_.Signal(SIGTERM);
  process_.Wait();
}

std::size_t RelayProgram::PeakResidentKiB() const { return StatusKiB(process_.Pid(), "VmHWM"); }

bool AwaitPacket(qnet::QnetClient& client, const std::string& peer, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (client.CountPackets(peer) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    client.Poll(10);
  }
  return true;
}

std::vector<std::uint8_t> TakeNext(qnet::QnetClient& client, const std::string& peer,
                                   std::chrono::milliseconds patience) {
  if (!AwaitPacket(client, peer, patience)) return {};
  // Room for the largest packet, made once per thread.
  thread_local std::vector<std::uint8_t> room(qnet::kMaxPacketSize);
  std::size_t size = 0;
  EXPECT_TRUE(client.TakePacket(peer, room.data(), room.size(), size));
  return std::vector<std::uint8_t>(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(std::min(size, room.size())));
}

void ExpectDelivered(qnet::QnetClient& from, const std::string& fromName, qnet::QnetClient& to,
                     const std::string& toName, const std::vector<std::uint8_t>& packet) {
  ASSERT_TRUE(from.Send(toName, packet.data(), packet.size()));
  ASSERT_TRUE(AwaitPacket(to, fromName)) << fromName << " -> " << toName;
  EXPECT_EQ(TakeNext(to, fromName), packet);
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

bool AwaitStall(const std::atomic<int>& sends, std::chrono::milliseconds quiet) {
  int last = 0;
  auto lastMove = std::chrono::steady_clock::now();
  return WaitUntil([&] {
    const int now = sends.load();
    if (now != last) {
      last = now;
      lastMove = std::chrono::steady_clock::now();
      return false;
    }
    return std::chrono::steady_clock::now() - lastMove >= quiet;
  });
}

qnet::ConnectResult ConnectOnceFree(qnet::QnetClient& client, const std::string& address, const std::string& name) {
  qnet::ConnectResult result = qnet::kNotAccepted;
  for (int attempt = 0; attempt < 50 && result != qnet::kConnected; ++attempt) {
    result = client.Connect(address, name);
    if (result != qnet::kConnected) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return result;
}

std::vector<std::uint8_t> Encoded(qnet::MessageType type, const std::string& name,
                                  const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> out(qnet::kMaxHeaderSize);
  out.resize(qnet::EncodeHeader(out.data(), type, name, payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<std::uint8_t> EncodedDataBegin(const std::string& destination, std::size_t packetSize) {
  std::vector<std::uint8_t> out(qnet::kMaxHeaderSize);
  out.resize(qnet::EncodeDataBegin(out.data(), destination, packetSize));
  return out;
}

std::unique_ptr<RawConnection> Registered(std::uint16_t port, const std::string& name) {
  auto connection = std::make_unique<RawConnection>(port);
  connection->Write(Encoded(qnet::MessageType::Hello, name));
  const auto welcome = connection->Read(qnet::kFixedHeaderSize + qnet::kWelcomePayloadSize);
  EXPECT_EQ(welcome.size(), qnet::kFixedHeaderSize + qnet::kWelcomePayloadSize) << name;
  if (welcome.size() > 4) {
    EXPECT_EQ(welcome[4], static_cast<std::uint8_t>(qnet::MessageType::Welcome)) << name;
  }
  return connection;
}

RawConnection::RawConnection(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

void RawConnection::Write(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (written <= 0) return;  // the relay may already have hung up
    done += static_cast<std::size_t>(written);
  }
}

bool RawConnection::ClosedByPeerWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<std::uint8_t> sink(1 << 16);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = ::recv(fd_, sink.data(), sink.size(), 0);
    if (got <= 0) return true;  // end of stream or reset
  }
}

std::vector<std::uint8_t> RawConnection::Read(std::size_t size) {
  std::vector<std::uint8_t> bytes;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (bytes.size() < size && std::chrono::steady_clock::now() < deadline) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, 100) <= 0) continue;
    std::uint8_t chunk[4096];
    const ssize_t got = ::recv(fd_, chunk, std::min(sizeof chunk, size - bytes.size()), 0);
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

void RawConnection::Drain(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  std::vector<std::uint8_t> sink(1 << 16);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, 10) > 0 && ::recv(fd_, sink.data(), sink.size(), MSG_DONTWAIT) == 0) return;
  }
}

std::size_t RawConnection::Flood(const std::vector<std::uint8_t>& bytes, std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  std::size_t total = 0;
  std::size_t offset = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const ssize_t written = ::send(fd_, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written > 0) {
      total += static_cast<std::size_t>(written);
      offset = (offset + static_cast<std::size_t>(written)) % bytes.size();
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    pollfd entry{fd_, POLLOUT, 0};
    ::poll(&entry, 1, 10);
  }
  return total;
}

std::size_t StatusKiB(int pid, const char* field) {
  std::ifstream status(pid == 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == std::string(field) + ":") {
      std::size_t kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}
