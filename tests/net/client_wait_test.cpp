// QnetClient's wait against a relay played by the test: the wait ends as
// soon as a packet arrives, also right after a packet that its sender gave
// up half-way, where the stream holds only the rest of the piece under way
// and the empty piece.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "QnetClient.h"
#include "QnetSocket.h"
#include "QnetWire.h"
#include "RelayHarness.h"

namespace {

using qnet::MessageType;

// The system call a thread of this process is blocked in, -1 while it runs.
long BlockedInSyscall(pid_t thread) {
  std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  return file >> number ? number : -1;
}

// A relay's end of one client connection: it greets the client and then
// writes whatever the test gives it.
class FakeRelay {
 public:
  FakeRelay() {
    std::string error;
    listener_ = qnet::ListenOn("127.0.0.1", 0, port_, error);
  }
  ~FakeRelay() {
    qnet::CloseSocket(client_);
    qnet::CloseSocket(listener_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Takes the client's connection and welcomes it; run beside Connect.
  bool Greet() {
    pollfd waiting{listener_, POLLIN, 0};
    if (qnet::PollFor(&waiting, 1, 5000) != 1) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_ < 0) return false;
    std::vector<std::uint8_t> hello(qnet::kFixedHeaderSize);
    if (::recv(client_, hello.data(), hello.size(), MSG_WAITALL) != static_cast<ssize_t>(hello.size())) return false;
    std::vector<std::uint8_t> name(qnet::ReadLittleEndian32(hello.data()) - 2);
    if (::recv(client_, name.data(), name.size(), MSG_WAITALL) != static_cast<ssize_t>(name.size())) return false;
    Write(Encoded(MessageType::Welcome, "", {0, 0, 0, 0}));
    return true;
  }
  void Write(const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  std::uint16_t port_ = 0;
};

TEST(ClientWaitTest, PacketAfterOneGivenUpInMidPieceEndsTheWaitAtOnce) {
  FakeRelay relay;
  qnet::QnetClient client;
  std::thread greeter([&] { EXPECT_TRUE(relay.Greet()); });
  ASSERT_EQ(client.Connect(relay.Address(), "me"), qnet::kConnected);
  greeter.join();

  // A packet of 2000 bytes whose first piece announces 1000, of which 500
  // come now: the client takes them in and waits for the rest of the piece.
  const std::vector<std::uint8_t> half(500, 7);
  auto begun = EncodedDataBegin("peer", 2000);
  for (const auto& part : {EncodedHeader(MessageType::DataPiece, "", 1000), half})
    begun.insert(begun.end(), part.begin(), part.end());
  relay.Write(begun);
  client.Poll(50);

  // The rest of the piece and the empty piece (the sender gave the packet
  // up), then the next packet, reach a client that is waiting already.
  std::atomic<pid_t> waiter{0};
  std::atomic<bool> returned{false};
  std::chrono::steady_clock::duration waited{};
  std::thread waiting([&] {
    waiter = ::gettid();
    const auto start = std::chrono::steady_clock::now();
    client.Poll(20000);
    waited = std::chrono::steady_clock::now() - start;
    returned = true;
  });
  const auto polling = [&] {
    const long call = waiter == 0 ? -1 : BlockedInSyscall(waiter);
    return call == SYS_poll || call == SYS_ppoll;
  };
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!returned && !polling() && std::chrono::steady_clock::now() < patience) std::this_thread::yield();
  ASSERT_FALSE(returned.load()) << "the wait ended before anything came";
  auto rest = half;
  for (const auto& part : {Encoded(MessageType::DataPiece, ""), Encoded(MessageType::Delivery, "peer", Bytes("next"))})
    rest.insert(rest.end(), part.begin(), part.end());
  relay.Write(rest);
  waiting.join();

  // Well before the wait's own end.
  EXPECT_LT(waited, std::chrono::seconds(10));
  std::vector<std::uint8_t> packet(16);
  std::size_t size = 0;
  ASSERT_TRUE(client.TakePacket("peer", packet.data(), packet.size(), size));
  packet.resize(size);
  EXPECT_EQ(packet, Bytes("next"));
  EXPECT_FALSE(client.TakePacket("peer", packet.data(), packet.size(), size));
}

}  // namespace
