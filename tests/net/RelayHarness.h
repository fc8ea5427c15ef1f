// A relay served on a thread of the test program, on a free loopback port,
// and helpers to talk to it as a well-behaved client or as a raw socket.
#ifndef OLVEN_TESTS_NET_RELAYHARNESS_H
#define OLVEN_TESTS_NET_RELAYHARNESS_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "QnetClient.h"
#include "QnetWire.h"
#include "RelayServer.h"

class RelayThread {
 public:
  explicit RelayThread(qnet::RelayConfig config = {}) {
    config.bindAddress = "127.0.0.1";
    config.port = 0;
    server_ = std::make_unique<qnet::RelayServer>(config);
    std::string error;
    started_ = server_->Start(error);
    EXPECT_TRUE(started_) << error;
    if (started_) thread_ = std::thread([this] { server_->Run(); });
  }
  ~RelayThread() {
    if (started_) {
      server_->Stop();
      thread_.join();
    }
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(server_->Port()); }
  std::uint16_t Port() const { return server_->Port(); }

 private:
  std::unique_ptr<qnet::RelayServer> server_;
  std::thread thread_;
  bool started_ = false;
};

// The qnet-relay program on a free port, with its defaults or the options
// given.
class RelayProgram {
 public:
  explicit RelayProgram(const std::vector<std::string>& options = {});
  ~RelayProgram();
  std::uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::size_t PeakResidentKiB() const;

 private:
  ChildProcess process_;
  std::uint16_t port_ = 0;
};

constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(5);

// Polls client until a packet from peer waits, for at most patience.
bool AwaitPacket(qnet::QnetClient& client, const std::string& peer,
                 std::chrono::milliseconds patience = kPatience);
// Takes the next packet from peer, waiting for it; empty when none came.
std::vector<std::uint8_t> TakeNext(qnet::QnetClient& client, const std::string& peer,
                                   std::chrono::milliseconds patience = kPatience);
// Sends a packet from one client and checks that the other receives it whole.
void ExpectDelivered(qnet::QnetClient& from, const std::string& fromName, qnet::QnetClient& to,
                     const std::string& toName, const std::vector<std::uint8_t>& packet);

std::vector<std::uint8_t> Bytes(const std::string& text);
std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second);

// Waits until `sends`, counted up by a thread that sends one large packet
// after another, has stood still for `quiet`: the relay holds the sender
// back, in a slow build even before the first packet is through. A sign,
// not a proof, which chooses the moment of a stop; the stop itself goes on
// until the send returns. False when the count did not stand still within
// kEvidenceBound.
bool AwaitStall(const std::atomic<int>& sends, std::chrono::milliseconds quiet = std::chrono::milliseconds(300));

// Connects client under name, trying again for a second while the relay
// has not yet let the name's or the slot's last holder go.
qnet::ConnectResult ConnectOnceFree(qnet::QnetClient& client, const std::string& address, const std::string& name);

// A blocking TCP connection that speaks whatever bytes the test gives it.
class RawConnection {
 public:
  // A receiveBuffer other than 0 fixes the socket's receive buffer at about
  // that many bytes instead of letting the system grow it.
  explicit RawConnection(std::uint16_t port, int receiveBuffer = 0);
  ~RawConnection();
  bool IsOpen() const { return fd_ >= 0; }
  std::uint16_t LocalPort() const;
  // Bytes written that the relay's side has not yet acknowledged.
  std::size_t Unacknowledged() const;
  void Write(const std::vector<std::uint8_t>& bytes);
  // Reads until the relay closes the connection, for at most timeout.
  bool ClosedByPeerWithin(std::chrono::milliseconds timeout);
  // Reads exactly size bytes, for at most five seconds.
  std::vector<std::uint8_t> Read(std::size_t size);
  // Makes Read, from now on, take at most chunk bytes from the socket at a
  // time and rest after each, as a slow reader does; what it takes past the
  // bytes asked for is kept for the next Read.
  void PaceReads(std::size_t chunk, std::chrono::microseconds rest);
  // Reads and discards whatever arrives, for duration.
  void Drain(std::chrono::milliseconds duration);
  // Writes bytes again and again for duration, as fast as the relay takes
  // them and without ever blocking longer; the number of bytes written.
  std::size_t Flood(const std::vector<std::uint8_t>& bytes, std::chrono::milliseconds duration);
  // Reads until marker has arrived, at most limit bytes and for at most
  // patience; the bytes read up to the marker's end, or more than limit
  // when it did not come.
  std::size_t ReadThrough(const std::vector<std::uint8_t>& marker, std::size_t limit,
                          std::chrono::milliseconds patience);

 private:
  int fd_ = -1;
  std::size_t paceChunk_ = 0;  // 0: reads are not paced
  std::chrono::microseconds paceRest_{0};
  std::vector<std::uint8_t> unread_;
};

std::vector<std::uint8_t> Encoded(qnet::MessageType type, const std::string& name,
                                  const std::vector<std::uint8_t>& payload = {});

std::vector<std::uint8_t> EncodedDataBegin(const std::string& destination, std::size_t packetSize);
// The header alone of a message whose payload is to be payloadSize bytes.
std::vector<std::uint8_t> EncodedHeader(qnet::MessageType type, const std::string& name, std::size_t payloadSize);

// A packet as a raw connection receives it from the relay: whole, or in
// pieces that end with the packet or with the empty piece that gives it up.
struct RawDelivery {
  std::string source;  // empty when no packet came or the framing broke
  std::vector<std::uint8_t> packet;  // what arrived of it
  bool complete = false;
};
RawDelivery ReadDelivery(RawConnection& connection);

// A raw connection registered under name, its Welcome read.
std::unique_ptr<RawConnection> Registered(std::uint16_t port, const std::string& name, int receiveBuffer = 0);

// The bytes that this machine's TCP socket from localPort to remotePort on
// loopback has received and its program not yet read.
std::size_t UnreadAt(std::uint16_t localPort, std::uint16_t remotePort);

// A line of /proc/<pid>/status such as "VmRSS" or "VmHWM", in KiB; 0 when
// it cannot be read. pid 0 is this process.
std::size_t StatusKiB(int pid, const char* field);

#endif
