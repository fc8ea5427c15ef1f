// 640 x 480 float frames from one process to another, each answered by a
// 4-byte acknowledgement: through QClient and qnet-relay, and over one plain
// TCP loopback connection as the baseline, in the same run. The answering
// process and the relay are processes of their own, forked at the start of
// each run. The argument is the number of frames in flight (1:
// stop-and-wait). The counters give both rates and their ratio (QClient
// through the relay / plain TCP), from the medians of the rounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "LoopbackPeers.h"
#include "QnetClient.h"
#include "RelayServer.h"

namespace {

constexpr std::size_t kFrameBytes = 8 + 4 * 640 * 480;
constexpr std::size_t kAckBytes = 4;
constexpr int kFramesPerRound = 40;

using Clock = std::chrono::steady_clock;

// Frames to a child process that acknowledges each with 4 bytes.
struct PlainLink {
  loopback::PlainEcho echo{kFrameBytes, kAckBytes};
  int sender = echo.Socket();
};

double PlainFramesPerSecond(PlainLink& link, int inFlight, int frames) {
  return loopback::PlainFramesPerSecond(link.sender, loopback::PatternFrame(kFrameBytes), kAckBytes, inFlight, frames);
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
    relayProcess = loopback::Fork([&] { relay.Run(); });
    const std::string address = "127.0.0.1:" + std::to_string(relay.Port());
    loopback::GoAhead senderConnected;
    answerer = loopback::Fork([&] {
      qnet::QnetClient receiver;
      if (receiver.Connect(address, "receiver") != qnet::kConnected || !senderConnected.Await()) return;
      std::vector<std::uint8_t> buffer(kFrameBytes);
      const std::uint8_t ack[kAckBytes] = {1, 0, 0, 0};
      // The first packet tells the sender that the receiver is there.
      if (!receiver.Send("sender", ack, kAckBytes)) return;
      while (Receive(receiver, "sender", buffer) && receiver.Send("sender", ack, kAckBytes)) {
      }
    });
    std::vector<std::uint8_t> hello(kAckBytes);
    if (!senderConnected.Release(sender.Connect(address, "sender") == qnet::kConnected) ||
        !Receive(sender, "receiver", hello))
      sender.Disconnect();
  }
  ~RelayLink() {
    sender.Disconnect();
    loopback::Reap(answerer);
    relay.Stop();
    if (relayProcess > 0) ::waitpid(relayProcess, nullptr, 0);
  }
};

double RelayFramesPerSecond(RelayLink& link, int inFlight, int frames) {
  const auto frame = loopback::PatternFrame(kFrameBytes);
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
  const double plainRound = loopback::Median(plainSeconds);
  const double relayRound = loopback::Median(relaySeconds);
  state.counters["plain_fps"] = kFramesPerRound / plainRound;
  state.counters["qclient_fps"] = kFramesPerRound / relayRound;
  state.counters["ratio"] = plainRound / relayRound;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFramesPerRound * 2);
}

BENCHMARK(BM_FrameExchange)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
