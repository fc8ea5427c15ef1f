// 640 x 480 float frames from one thread to another, each answered by a
// 4-byte acknowledgement: through QClient and qnet-relay, and over one plain
// TCP loopback connection as the baseline, in the same run. The argument is
// the number of frames in flight (1: stop-and-wait). The counters give both
// rates and their ratio (QClient through the relay / plain TCP).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "QnetClient.h"
#include "RelayServer.h"

namespace {

constexpr std::size_t kFrameBytes = 8 + 4 * 640 * 480;
constexpr std::size_t kAckBytes = 4;
constexpr int kFramesPerRound = 40;

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> Frame() {
  std::vector<std::uint8_t> frame(kFrameBytes);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 13);
  return frame;
}

// ---- plain TCP ---------------------------------------------------------------

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A connected pair of blocking loopback sockets with Nagle off, as QClient
// has it.
struct PlainLink {
  int sender = -1;
  int receiver = -1;
  PlainLink() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    sender = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
    receiver = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    const int on = 1;
    ::setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(receiver, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~PlainLink() {
    ::close(sender);
    ::close(receiver);
  }
};

double PlainFramesPerSecond(PlainLink& link, int inFlight, int frames) {
  std::thread echo([&] {
    std::vector<std::uint8_t> buffer(kFrameBytes);
    const std::uint8_t ack[kAckBytes] = {1, 0, 0, 0};
    for (int i = 0; i < frames; ++i)
      if (!ReadAll(link.receiver, buffer.data(), buffer.size()) || !WriteAll(link.receiver, ack, kAckBytes)) return;
  });
  const auto frame = Frame();
  std::uint8_t ack[kAckBytes];
  const auto start = Clock::now();
  int acked = 0;
  for (int sent = 0; sent < frames; ++sent) {
    if (sent - acked == inFlight && ReadAll(link.sender, ack, kAckBytes)) ++acked;
    WriteAll(link.sender, frame.data(), frame.size());
  }
  while (acked < frames && ReadAll(link.sender, ack, kAckBytes)) ++acked;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  echo.join();
  return frames / seconds;
}

// ---- QClient through the relay -----------------------------------------------

struct RelayLink {
  qnet::RelayServer relay{qnet::RelayConfig{"127.0.0.1", 0}};
  std::thread relayThread;
  qnet::QnetClient sender;
  qnet::QnetClient receiver;
  RelayLink() {
    std::string error;
    relay.Start(error);
    relayThread = std::thread([this] { relay.Run(); });
    const std::string address = "127.0.0.1:" + std::to_string(relay.Port());
    sender.Connect(address, "sender");
    receiver.Connect(address, "receiver");
  }
  ~RelayLink() {
    sender.Disconnect();
    receiver.Disconnect();
    relay.Stop();
    relayThread.join();
  }
};

// Takes the next packet from peer into buffer, polling as the plug-in does.
bool Receive(qnet::QnetClient& client, const std::string& peer, std::vector<std::uint8_t>& buffer) {
  std::size_t size = 0;
  while (!client.TakePacket(peer, buffer.data(), buffer.size(), size)) {
    if (!client.IsConnected()) return false;
    client.Poll(1);
  }
  return true;
}

double RelayFramesPerSecond(RelayLink& link, int inFlight, int frames) {
  std::thread echo([&] {
    std::vector<std::uint8_t> buffer(kFrameBytes);
    const std::uint8_t ack[kAckBytes] = {1, 0, 0, 0};
    for (int i = 0; i < frames; ++i)
      if (!Receive(link.receiver, "sender", buffer) || !link.receiver.Send("sender", ack, kAckBytes)) return;
  });
  const auto frame = Frame();
  std::vector<std::uint8_t> ack(kAckBytes);
  const auto start = Clock::now();
  int acked = 0;
  for (int sent = 0; sent < frames; ++sent) {
    if (sent - acked == inFlight && Receive(link.sender, "receiver", ack)) ++acked;
    link.sender.Send("receiver", frame.data(), frame.size());
  }
  while (acked < frames && Receive(link.sender, "receiver", ack)) ++acked;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  echo.join();
  return frames / seconds;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

void BM_FrameExchange(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  // Both connections live through the whole run, so that each has grown
  // its socket buffers before it is timed.
  PlainLink plain;
  RelayLink relay;
  PlainFramesPerSecond(plain, inFlight, kFramesPerRound);
  RelayFramesPerSecond(relay, inFlight, kFramesPerRound);
  std::vector<double> plainSeconds;
  std::vector<double> relaySeconds;
  for (auto _ : state) {
    // Taking turns keeps both under the same load of the machine.
    plainSeconds.push_back(kFramesPerRound / PlainFramesPerSecond(plain, inFlight, kFramesPerRound));
    relaySeconds.push_back(kFramesPerRound / RelayFramesPerSecond(relay, inFlight, kFramesPerRound));
  }
  // Medians: a round that the machine's other work held up says nothing
  // about either connection.
  const double plainRound = Median(plainSeconds);
  const double relayRound = Median(relaySeconds);
  state.counters["plain_fps"] = kFramesPerRound / plainRound;
  state.counters["qclient_fps"] = kFramesPerRound / relayRound;
  state.counters["ratio"] = plainRound / relayRound;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFramesPerRound * 2);
}

BENCHMARK(BM_FrameExchange)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
