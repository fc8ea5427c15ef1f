// 640 x 480 float frames from one process to another, each answered by a
// 4-byte acknowledgement: through QClient and qnet-relay, and over one plain
// TCP loopback connection as the baseline, in the same run. The answering
// process and the relay are processes of their own, forked at the start of
// each run. The argument is the number of frames in flight (1:
// stop-and-wait). The counters give both rates and their ratio (QClient
// through the relay / plain TCP), from the medians of the rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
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

void Reap(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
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

// A blocking loopback connection with Nagle off, as QClient has it, whose
// far end a child process answers: an acknowledgement for every frame,
// until the connection closes.
struct PlainLink {
  int sender = -1;
  pid_t answerer = -1;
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
    const int receiver = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    const int on = 1;
    ::setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(receiver, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    answerer = Fork([&] {
      ::close(sender);
      std::vector<std::uint8_t> buffer(kFrameBytes);
      const std::uint8_t ack[kAckBytes] = {1, 0, 0, 0};
      while (ReadAll(receiver, buffer.data(), buffer.size()) && WriteAll(receiver, ack, kAckBytes)) {
      }
    });
    ::close(receiver);
  }
  ~PlainLink() {
    ::close(sender);
    Reap(answerer);
  }
};

double PlainFramesPerSecond(PlainLink& link, int inFlight, int frames) {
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
  return frames / seconds;
}

// ---- QClient through the relay -----------------------------------------------

// Takes the next packet from peer into buffer, polling as the plug-in does.
bool Receive(qnet::QnetClient& client, const std::string& peer, std::vector<std::uint8_t>& buffer) {
  std::size_t size = 0;
  while (!client.TakePacket(peer, buffer.data(), buffer.size(), size)) {
    if (!client.IsConnected()) return false;
    client.Poll(1);
  }
  return true;
}

// A relay in a child process, a client in another that acknowledges every
// frame from "sender", and this process's client "sender".
struct RelayLink {
  qnet::RelayServer relay{qnet::RelayConfig{"127.0.0.1", 0}};
  pid_t relayProcess = -1;
  pid_t answerer = -1;
  qnet::QnetClient sender;
  RelayLink() {
    std::string error;
    if (!relay.Start(error)) return;
    // Stop, called here, ends the child's loop: they share the wake-up pipe.
    relayProcess = Fork([&] { relay.Run(); });
    const std::string address = "127.0.0.1:" + std::to_string(relay.Port());
    answerer = Fork([&] {
      qnet::QnetClient receiver;
      if (receiver.Connect(address, "receiver") != qnet::kConnected) return;
      std::vector<std::uint8_t> buffer(kFrameBytes);
      const std::uint8_t ack[kAckBytes] = {1, 0, 0, 0};
      // The first packet tells the sender that the receiver is there.
      if (!receiver.Send("sender", ack, kAckBytes)) return;
      while (Receive(receiver, "sender", buffer) && receiver.Send("sender", ack, kAckBytes)) {
      }
    });
    std::vector<std::uint8_t> hello(kAckBytes);
    if (sender.Connect(address, "sender") != qnet::kConnected || !Receive(sender, "receiver", hello))
      sender.Disconnect();
  }
  ~RelayLink() {
    sender.Disconnect();
    Reap(answerer);
    relay.Stop();
    if (relayProcess > 0) ::waitpid(relayProcess, nullptr, 0);
  }
};

double RelayFramesPerSecond(RelayLink& link, int inFlight, int frames) {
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
  if (!relay.sender.IsConnected()) {
    state.SkipWithError("the relay or its answering client did not start");
    return;
  }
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
