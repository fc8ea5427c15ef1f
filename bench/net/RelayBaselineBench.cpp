// 640 x 480 float frames from one process to another, each answered by a
// 4-byte acknowledgement, as users send them: through QClient.so and the
// qnet-relay program of this build, through those of another build (the
// folder in OLVEN_BASELINE_BIN, e.g. an older commit's build/bin), and over
// one plain TCP loopback connection, taking turns in the same run. Each
// build's relay is its own program, and each build's answering client a
// child process using that build's library. The argument is the number of
// frames in flight (1: stop-and-wait). The counters give the rates from the
// medians of the rounds and the ratios new / baseline and new / plain TCP.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <vector>

#include "LoopbackPeers.h"
#include "QClient.h"

namespace {

constexpr std::size_t kFrameBytes = 8 + 4 * 640 * 480;
constexpr std::size_t kAckBytes = 4;
constexpr int kFramesPerRound = 1000;
constexpr int kWarmUpFrames = 40;
constexpr char kSender[] = "sender";
constexpr char kReceiver[] = "receiver";

using Clock = std::chrono::steady_clock;

// The calls of one build's QClient.so. Each build's library keeps its own
// connection, so one process can be a client of both relays.
struct QClientCalls {
  QClientConnectProc connect = nullptr;
  QClientPollNetworkProc poll = nullptr;
  QClientReadPacketFromClientProc read = nullptr;
  QClientSendPacketToProc send = nullptr;

  bool Load(const std::string& folder) {
    void* library = ::dlopen((folder + "/QClient.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (library == nullptr) return false;
    connect = reinterpret_cast<QClientConnectProc>(::dlsym(library, "Connect"));
    poll = reinterpret_cast<QClientPollNetworkProc>(::dlsym(library, "PollNetwork"));
    read = reinterpret_cast<QClientReadPacketFromClientProc>(::dlsym(library, "ReadPacketFromClient"));
    send = reinterpret_cast<QClientSendPacketToProc>(::dlsym(library, "SendPacketTo"));
    return connect != nullptr && poll != nullptr && read != nullptr && send != nullptr;
  }
  // Waits for the next packet from peer, as the network plug-in does.
  void Receive(const char* peer, std::vector<std::uint8_t>& buffer) const {
    for (;;) {
      auto length = static_cast<std::int32_t>(buffer.size());
      if (read(peer, buffer.data(), &length)) return;
      poll(1);
    }
  }
  void Send(const char* peer, const std::uint8_t* data, std::size_t size) const {
    send(data, static_cast<std::int32_t>(size), 1, peer);
  }
};

// A build's qnet-relay on a free loopback port, a child process that
// acknowledges every frame from kSender through that build's library, and
// this process connected as kSender.
class RelayRoute {
 public:
  bool Start(const std::string& folder) {
    if (!calls_.Load(folder) || !StartRelay(folder + "/qnet-relay")) return false;
    const std::string address = "127.0.0.1:" + std::to_string(port_);
    const QClientCalls calls = calls_;
    loopback::GoAhead senderConnected;
    answerer_ = loopback::Fork([=, &senderConnected] {
      if (calls.connect(address.c_str(), kReceiver, nullptr, nullptr) != 0 || !senderConnected.Await()) return;
      std::vector<std::uint8_t> buffer(kFrameBytes);
      const std::uint8_t ack[kAckBytes] = {1, 0, 0, 0};
      // The first packet tells the sender that the receiver is there.
      calls.Send(kSender, ack, kAckBytes);
      for (;;) {
        calls.Receive(kSender, buffer);
        calls.Send(kSender, ack, kAckBytes);
      }
    });
    if (!senderConnected.Release(calls_.connect(address.c_str(), kSender, nullptr, nullptr) == 0)) return false;
    std::vector<std::uint8_t> hello(kAckBytes);
    calls_.Receive(kReceiver, hello);
    return true;
  }
  ~RelayRoute() {
    loopback::Reap(answerer_);
    loopback::Reap(relay_);
  }

  double FramesPerSecond(int inFlight, int frames) const {
    const auto frame = loopback::PatternFrame(kFrameBytes);
    std::vector<std::uint8_t> ack(kAckBytes);
    const auto start = Clock::now();
    int acked = 0;
    for (int sent = 0; sent < frames; ++sent) {
      if (sent - acked == inFlight) {
        calls_.Receive(kReceiver, ack);
        ++acked;
      }
      calls_.Send(kReceiver, frame.data(), frame.size());
    }
    for (; acked < frames; ++acked) calls_.Receive(kReceiver, ack);
    return frames / std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  bool StartRelay(const std::string& program) {
    int output[2];
    if (::pipe(output) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const char* argv[] = {program.c_str(), "--port", "0", nullptr};
    const int failed =
        ::posix_spawn(&relay_, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    FILE* lines = ::fdopen(output[0], "r");
    unsigned port = 0;
    const bool listening = failed == 0 && lines != nullptr &&
                           std::fscanf(lines, "listening on 127.0.0.1:%u", &port) == 1;
    if (lines != nullptr) std::fclose(lines);
    port_ = static_cast<std::uint16_t>(port);
    return listening;
  }

  QClientCalls calls_;
  pid_t relay_ = -1;
  pid_t answerer_ = -1;
  std::uint16_t port_ = 0;
};

double PlainFramesPerSecond(int socket, int inFlight, int frames) {
  return loopback::PlainFramesPerSecond(socket, loopback::PatternFrame(kFrameBytes), kAckBytes, inFlight, frames);
}

void BM_FramesAgainstBaseline(benchmark::State& state) {
  const char* baseline = std::getenv("OLVEN_BASELINE_BIN");
  if (baseline == nullptr) {
    state.SkipWithError("OLVEN_BASELINE_BIN names no folder with another build's QClient.so and qnet-relay");
    return;
  }
  const int inFlight = static_cast<int>(state.range(0));
  // Every connection lives through the whole run, so that each has grown
  // its socket buffers before it is timed.
  loopback::PlainEcho plain(kFrameBytes, kAckBytes);
  RelayRoute current;
  RelayRoute old;
  if (!current.Start(OLVEN_BIN_DIR) || !old.Start(baseline)) {
    state.SkipWithError("a relay or its answering client did not start");
    return;
  }
  PlainFramesPerSecond(plain.Socket(), inFlight, kWarmUpFrames);
  current.FramesPerSecond(inFlight, kWarmUpFrames);
  old.FramesPerSecond(inFlight, kWarmUpFrames);
  std::vector<double> plainRates;
  std::vector<double> currentRates;
  std::vector<double> oldRates;
  for (auto _ : state) {
    // Taking turns keeps all three under the same load of the machine.
    plainRates.push_back(PlainFramesPerSecond(plain.Socket(), inFlight, kFramesPerRound));
    currentRates.push_back(current.FramesPerSecond(inFlight, kFramesPerRound));
    oldRates.push_back(old.FramesPerSecond(inFlight, kFramesPerRound));
  }
  // Medians: a round that the machine's other work held up says nothing
  // about either route.
  const double plainFps = loopback::Median(plainRates);
  const double currentFps = loopback::Median(currentRates);
  const double oldFps = loopback::Median(oldRates);
  state.counters["plain_fps"] = plainFps;
  state.counters["new_fps"] = currentFps;
  state.counters["baseline_fps"] = oldFps;
  state.counters["new_per_baseline"] = currentFps / oldFps;
  state.counters["new_per_plain"] = currentFps / plainFps;
  state.counters["baseline_per_plain"] = oldFps / plainFps;
}

BENCHMARK(BM_FramesAgainstBaseline)->Arg(1)->Arg(8)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
