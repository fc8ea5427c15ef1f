/*
 * Runs the qnet-relay program and reads back the port it reports, and gives helpers that poll a
 * QnetClient until a packet arrives. It builds raw messages with the library's header encoders and
 * runs RawConnection, a blocking loopback TCP socket whose reads and writes are all time-bounded.
 * RawConnection::Read keeps any bytes it took past the request in unread_, so paced reads and
 * ReadDelivery's successive header, name and payload reads see one continuous stream. Registered
 * pairs a RawConnection with the Hello/Welcome exchange. UnreadAt and StatusKiB read kernel
 * counters from /proc.
 */
#include "RelayHarness.h"

#include "support/WaitFor.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <algorithm>
#include <fstream>
#include <linux/sockios.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 makes the relay choose the port itself and print it, which the RelayProgram constructor
// reads back; the caller's options follow it.
std::vector<std::string> RelayCommand(const std::vector<std::string>& options) {
  std::vector<std::string> command{OLVEN_BIN_DIR "/qnet-relay", "--port", "0"};
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

}  // namespace

// Blocks until the program's first output line; if that line does not match, a failure is recorded
// and port_ stays 0.
RelayProgram::RelayProgram(const std::vector<std::string>& options) : process_(RelayCommand(options)) {
  unsigned port = 0;
  EXPECT_EQ(std::sscanf(process_.ReadLine().c_str(), "listening on 127.0.0.1:%u", &port), 1);
  port_ = static_cast<std::uint16_t>(port);
}

// Wait gives the program its default 60 s to exit after SIGTERM before it is killed.
RelayProgram::~RelayProgram() {
  process_.Signal(SIGTERM);
  process_.Wait();
}

// VmHWM is the relay process's peak resident size; 0 when the status file cannot be read.
std::size_t RelayProgram::PeakResidentKiB() const { return StatusKiB(process_.Pid(), "VmHWM"); }

// The count is checked before each Poll, so a packet already queued returns true without polling;
// each Poll may take up to 10 ms, so the deadline can be overrun by about one poll.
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
  // The buffer is thread_local so that clients polled on separate threads never share it; a failed
  // TakePacket records a failure and yields an empty vector, like a packet that never came.
  if (!AwaitPacket(client, peer, patience)) return {};
  // Room for the largest packet, made once per thread.
  thread_local std::vector<std::uint8_t> room(qnet::kMaxPacketSize);
  std::size_t size = 0;
  EXPECT_TRUE(client.TakePacket(peer, room.data(), room.size(), size));
  return std::vector<std::uint8_t>(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(std::min(size, room.size())));
}

// The ASSERTs return only from this helper, not from the calling test, which goes on after
// recording the failure.
void ExpectDelivered(qnet::QnetClient& from, const std::string& fromName, qnet::QnetClient& to,
                     const std::string& toName, const std::vector<std::uint8_t>& packet) {
  ASSERT_TRUE(from.Send(toName, packet.data(), packet.size()));
  ASSERT_TRUE(AwaitPacket(to, fromName)) << fromName << " -> " << toName;
  EXPECT_EQ(TakeNext(to, fromName), packet);
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// last starts at 0, so a count that never moves from 0 also counts as standing still. Example:
// counts 0, 1, 2 and then 2 held for 300 ms give true; each change restarts the quiet period.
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

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Up to 50 attempts 20 ms apart, about a second; returns the last attempt's result, and no sleep
// follows the attempt that succeeds.
qnet::ConnectResult ConnectOnceFree(qnet::QnetClient& client, const std::string& address, const std::string& name) {
  qnet::ConnectResult result = qnet::kNotAccepted;
  for (int attempt = 0; attempt < 50 && result != qnet::kConnected; ++attempt) {
    result = client.Connect(address, name);
    if (result != qnet::kConnected) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return result;
}

// The buffer is sized for the largest header, then cut to the length EncodeHeader returns before
// the payload is appended.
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

std::vector<std::uint8_t> EncodedHeader(qnet::MessageType type, const std::string& name, std::size_t payloadSize) {
  std::vector<std::uint8_t> out(qnet::kMaxHeaderSize);
  out.resize(qnet::EncodeHeader(out.data(), type, name, payloadSize));
  return out;
}

// The length word counts the type byte, the name-length byte, the name and the payload, so payload
// = length - 2 - name length; e.g. length 12 with name "peer" gives 6. readHeader returns the type
// byte, or -1 when the fixed header did not arrive whole.
RawDelivery ReadDelivery(RawConnection& connection) {
  using qnet::MessageType;
  RawDelivery delivery;
  const auto readHeader = [&](std::size_t& payloadSize, std::string& name) {
    const auto header = connection.Read(qnet::kFixedHeaderSize);
    if (header.size() < qnet::kFixedHeaderSize) return -1;
    const auto nameBytes = connection.Read(header[5]);
    name.assign(nameBytes.begin(), nameBytes.end());
    payloadSize = qnet::ReadLittleEndian32(header.data()) - 2 - header[5];
    return static_cast<int>(header[4]);
  };
  std::size_t payloadSize = 0;
  std::string source;
  const int type = readHeader(payloadSize, source);
  // A Delivery gets its source only when its whole payload arrived.
  if (type == static_cast<int>(MessageType::Delivery)) {
    delivery.packet = connection.Read(payloadSize);
    delivery.complete = delivery.packet.size() == payloadSize;
    if (delivery.complete) delivery.source = source;
    return delivery;
  }
  // Anything else must be a DataBegin whose payload is exactly the packet-size field; otherwise
  // source stays empty to mark broken framing.
  if (type != static_cast<int>(MessageType::DataBegin) || payloadSize != qnet::kPacketSizeFieldSize) return delivery;
  const auto sizeField = connection.Read(qnet::kPacketSizeFieldSize);
  if (sizeField.size() != qnet::kPacketSizeFieldSize) return delivery;
  const std::size_t packetSize = qnet::ReadLittleEndian32(sizeField.data());
  // Each piece must be a nameless DataPiece; the empty piece means the sender gave up, which
  // returns the source with complete false.
  while (delivery.packet.size() < packetSize) {
    std::string none;
    if (readHeader(payloadSize, none) != static_cast<int>(MessageType::DataPiece) || !none.empty()) return delivery;
    if (payloadSize == 0) {
      delivery.source = source;  // given up
      return delivery;
    }
    const auto piece = connection.Read(payloadSize);
    if (piece.size() != payloadSize) return delivery;
    delivery.packet.insert(delivery.packet.end(), piece.begin(), piece.end());
  }
  // Pieces that together overshoot packetSize leave the source set but complete false.
  delivery.source = source;
  delivery.complete = delivery.packet.size() == packetSize;
  return delivery;
}

// The connection is returned even when the Welcome failed, so the caller can still inspect it;
// byte 4 is checked only when enough bytes came to hold it.
std::unique_ptr<RawConnection> Registered(std::uint16_t port, const std::string& name, int receiveBuffer) {
  auto connection = std::make_unique<RawConnection>(port, receiveBuffer);
  connection->Write(Encoded(qnet::MessageType::Hello, name));
  const auto welcome = connection->Read(qnet::kFixedHeaderSize + qnet::kWelcomePayloadSize);
  EXPECT_EQ(welcome.size(), qnet::kFixedHeaderSize + qnet::kWelcomePayloadSize) << name;
  if (welcome.size() > 4) {
    EXPECT_EQ(welcome[4], static_cast<std::uint8_t>(qnet::MessageType::Welcome)) << name;
  }
  return connection;
}

RawConnection::RawConnection(std::uint16_t port, int receiveBuffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The receive buffer is set before connect because TCP fixes its window scaling during the
  // handshake.
  if (fd_ >= 0 && receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect closes the socket, so IsOpen reports false.
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint16_t RawConnection::LocalPort() const {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

// SIOCOUTQ reports the send-queue bytes the peer has not acknowledged; any error reads as 0.
std::size_t RawConnection::Unacknowledged() const {
  int pending = 0;
  return ::ioctl(fd_, SIOCOUTQ, &pending) == 0 ? static_cast<std::size_t>(pending) : 0;
}

void RawConnection::Write(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test process; partial sends are resumed at done.
    const ssize_t written = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (written <= 0) return;  // the relay may already have hung up
    done += static_cast<std::size_t>(written);
  }
}

// Any data that arrives is discarded; poll timeouts and errors just loop until the deadline.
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

// Buffered bytes are served first; then the socket is polled in 100 ms steps until kPatience.
// Unpaced, recv asks only for the bytes still missing, so nothing is left over. Paced, e.g. chunk
// 1000 and 300 wanted: recv takes up to 1000, 300 are returned and 700 kept. A close, an error or
// the deadline returns fewer bytes.
std::vector<std::uint8_t> RawConnection::Read(std::size_t size) {
  const std::size_t kept = std::min(size, unread_.size());
  std::vector<std::uint8_t> bytes(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(kept));
  unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(kept));
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (bytes.size() < size && std::chrono::steady_clock::now() < deadline) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, 100) <= 0) continue;
    std::uint8_t chunk[4096];
    const std::size_t wanted = paceChunk_ > 0 ? paceChunk_ : size - bytes.size();
    const ssize_t got = ::recv(fd_, chunk, std::min(sizeof chunk, wanted), 0);
    if (got <= 0) break;
    const auto end = chunk + got;
    const auto asked = chunk + std::min(static_cast<std::size_t>(got), size - bytes.size());
    bytes.insert(bytes.end(), chunk, asked);
    unread_.insert(unread_.end(), asked, end);
    if (paceChunk_ > 0) std::this_thread::sleep_for(paceRest_);
  }
  return bytes;
}

// A chunk of 0 turns pacing off again.
void RawConnection::PaceReads(std::size_t chunk, std::chrono::microseconds rest) {
  paceChunk_ = chunk;
  paceRest_ = rest;
}

void RawConnection::Drain(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  std::vector<std::uint8_t> sink(1 << 16);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd entry{fd_, POLLIN, 0};
    // MSG_DONTWAIT keeps recv from blocking; only end of stream ends the drain early.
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
      // The offset wraps so a partial send resumes mid-buffer and the stream stays an unbroken
      // repetition: with 100 bytes, 70 sent gives offset 70, and the next send, capped at the 30
      // that remain, brings it back to 0.
      offset = (offset + static_cast<std::size_t>(written)) % bytes.size();
      continue;
    }
    // On a full send buffer it waits up to 10 ms for room; any other error ends the flood.
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    pollfd entry{fd_, POLLOUT, 0};
    ::poll(&entry, 1, 10);
  }
  return total;
}

std::size_t RawConnection::ReadThrough(const std::vector<std::uint8_t>& marker, std::size_t limit,
                                       std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::vector<std::uint8_t> chunk(1 << 16);
  // The end of what was read, long enough to hold a marker cut in two.
  std::vector<std::uint8_t> tail;
  std::size_t total = 0;
  while (total <= limit && std::chrono::steady_clock::now() < deadline) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, 10) <= 0) continue;
    const ssize_t got = ::recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
    if (got < 0) continue;
    // tail holds the last marker-length bytes of earlier chunks before the new chunk, so a marker
    // split across two recvs is still found.
    tail.insert(tail.end(), chunk.begin(), chunk.begin() + got);
    total += static_cast<std::size_t>(got);
    const auto found = std::search(tail.begin(), tail.end(), marker.begin(), marker.end());
    if (found != tail.end())
      return total - static_cast<std::size_t>(tail.end() - found) + marker.size();
    const std::size_t keep = std::min(tail.size(), marker.size());
    tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(keep));
  }
  // Reached on timeout, close, error, or once total passes limit; a chunk that crosses limit is
  // still searched first.
  return limit + 1;
}

std::size_t UnreadAt(std::uint16_t localPort, std::uint16_t remotePort) {
  // Lines of "sl local rem st tx_queue:rx_queue ...", addresses as
  // hexadecimal ADDRESS:PORT.
  std::ifstream table("/proc/net/tcp");
  std::string line;
  // The first line holds the column headings.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    const auto portOf = [](const std::string& address) {
      return static_cast<std::uint16_t>(std::stoul(address.substr(address.find(':') + 1), nullptr, 16));
    };
    if (local.find(':') == std::string::npos || remote.find(':') == std::string::npos) continue;
    // Matches on the two ports alone and takes the first matching line; the hexadecimal port
    // "1F90" reads as 8080.
    if (portOf(local) != localPort || portOf(remote) != remotePort) continue;
    // rx_queue is the hexadecimal number after the colon, e.g. "00000000:0000001A" gives 26.
    return std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
  }
  return 0;
}

// pid 0 reads /proc/self/status. Each line is matched by its first word against field plus ":",
// and the rest of a non-matching line is skipped; 0 when the file or the field is missing.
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
