// olven2qnet as a script uses it: the plug-in loaded and driven as a
// simulation core drives it (Olven_Open, then one Olven_Do per script
// operation), with the real QClient.so beside this program and a relay in a
// child process. The peer script is this program started again with
// "--peer", in a process of its own as a second simulator would be.
//
// - BM_ValuesAlreadyWaiting: 500 values that a peer sent before the script
//   asks for them, taken with net_receive_value; baseline: the same 500 x 4
//   bytes read from a plain TCP loopback connection where they wait.
// - BM_FrameLoop/w/h: the script sends a w x h frame with net_send_frame and
//   takes the peer's copy of it with net_receive_frame, again and again;
//   baseline: the same bytes there and back over a plain TCP loopback
//   connection to a process that echoes them. A frame counts once per round
//   trip.
// The counters give both rates, from the medians of the rounds, and their
// ratio (plug-in / plain TCP).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPeers.h"
#include "OpenedNetPlugin.h"
#include "RelayServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kScript[] = "script";
constexpr int kWaitingValues = 500;
constexpr int kFramesPerRound = 50;

// The plug-in of this process, opened and connected once.
class NetPlugin : public OpenedNetPlugin {
 public:
  void Connect(const std::string& relay, const char* name) { Do(kConnect, relay.c_str(), name); }
  void SendValue(float value, const char* peer) { Do(kSendValue, &value, peer); }
  float ReceiveValue(const char* peer) {
    float value = 0.0f;
    Do(kReceiveValue, &value, peer);
    return value;
  }
  void SendFrame(float width, float height, const std::vector<float>& cells, const char* peer) {
    Do(kSendFrame, &width, &height, cells.data(), peer);
  }
  void ReceiveFrame(float width, float height, std::vector<float>& cells, const char* peer) {
    Do(kReceiveFrame, &width, &height, cells.data(), peer);
  }
};

// ---- the peer script ----------------------------------------------------------

// Connects as name and says so to the script with a value; then
//   "values": for every count the script sends, sends that many values and
//             then writes one byte to standard output;
//   "echo w h": sends every w x h frame from the script back to it.
int RunPeer(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string relay = argv[2];
  const char* name = argv[3];
  const std::string mode = argv[4];
  NetPlugin plugin;
  if (!plugin.Load()) return 1;
  plugin.Connect(relay, name);
  plugin.SendValue(1.0f, kScript);
  if (mode == "values") {
    for (;;) {
      const int count = static_cast<int>(plugin.ReceiveValue(kScript));
      for (int i = 0; i < count; ++i) plugin.SendValue(static_cast<float>(i), kScript);
      const char sent = 's';
      if (::write(STDOUT_FILENO, &sent, 1) != 1) return 1;
    }
  }
  if (mode == "echo" && argc == 7) {
    const float width = std::strtof(argv[5], nullptr);
    const float height = std::strtof(argv[6], nullptr);
    std::vector<float> cells(static_cast<std::size_t>(width * height));
    for (;;) {
      plugin.ReceiveFrame(width, height, cells, kScript);
      plugin.SendFrame(width, height, cells, kScript);
    }
  }
  return 2;
}

// ---- the measuring side ---------------------------------------------------------

// The relay, forked before this process opens any connection, and the
// plug-in connected to it as the script.
struct Network {
  qnet::RelayServer relay{qnet::RelayConfig{"127.0.0.1", 0}};
  pid_t relayProcess = -1;
  std::string address;
  NetPlugin plugin;
  bool ready = false;
  Network() {
    std::string error;
    if (!relay.Start(error)) return;
    relayProcess = loopback::Fork([this] { relay.Run(); });
    address = "127.0.0.1:" + std::to_string(relay.Port());
    if (!plugin.Load()) return;
    plugin.Connect(address, kScript);
    ready = true;
  }
  ~Network() {
    relay.Stop();
    if (relayProcess > 0) ::waitpid(relayProcess, nullptr, 0);
  }
};

Network& Net() {
  static Network network;
  return network;
}

// A peer script in a process of its own, its standard output piped here.
class Peer {
 public:
  Peer(const std::string& name, std::vector<std::string> mode) : name_(name) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::vector<std::string> words = {"/proc/self/exe", "--peer", Net().address, name};
    words.insert(words.end(), mode.begin(), mode.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, out[0]);
    if (::posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = out[0];
    // The peer's first value says that it is connected.
    if (pid_ > 0) Net().plugin.ReceiveValue(name_.c_str());
  }
  ~Peer() {
    loopback::Reap(pid_);
    if (output_ >= 0) ::close(output_);
  }
  bool Started() const { return pid_ > 0; }
  const char* Name() const { return name_.c_str(); }
  // Waits for the byte the peer writes when it has sent what it was asked for.
  bool AwaitSent() {
    char sent;
    return ::read(output_, &sent, 1) == 1;
  }

 private:
  std::string name_;
  pid_t pid_ = -1;
  int output_ = -1;
};

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_ValuesAlreadyWaiting(benchmark::State& state) {
  if (!Net().ready) {
    state.SkipWithError("the relay or the plug-in did not start");
    return;
  }
  Peer peer("values", {"values"});
  if (!peer.Started()) {
    state.SkipWithError("the peer script did not start");
    return;
  }
  loopback::TcpPair plain;
  const std::vector<std::uint8_t> plainValues(4 * kWaitingValues, 1);
  std::vector<double> plainSeconds;
  std::vector<double> pluginSeconds;
  for (auto _ : state) {
    loopback::WriteAll(plain.far, plainValues.data(), plainValues.size());
    auto start = Clock::now();
    for (int i = 0; i < kWaitingValues; ++i) {
      std::uint8_t value[4];
      loopback::ReadAll(plain.near, value, sizeof value);
    }
    plainSeconds.push_back(Seconds(start));

    Net().plugin.SendValue(static_cast<float>(kWaitingValues), peer.Name());
    if (!peer.AwaitSent()) {
      state.SkipWithError("the peer script ended");
      return;
    }
    // What the peer's sends handed to the system reaches this process.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    start = Clock::now();
    for (int i = 0; i < kWaitingValues; ++i) Net().plugin.ReceiveValue(peer.Name());
    pluginSeconds.push_back(Seconds(start));
  }
  const double plainRound = loopback::Median(plainSeconds);
  const double pluginRound = loopback::Median(pluginSeconds);
  state.counters["plain_values_per_s"] = kWaitingValues / plainRound;
  state.counters["plugin_values_per_s"] = kWaitingValues / pluginRound;
  state.counters["plugin_s_for_500"] = pluginRound;
  state.counters["ratio"] = plainRound / pluginRound;
}

void BM_FrameLoop(benchmark::State& state) {
  const auto width = static_cast<std::size_t>(state.range(0));
  const auto height = static_cast<std::size_t>(state.range(1));
  if (!Net().ready) {
    state.SkipWithError("the relay or the plug-in did not start");
    return;
  }
  Peer peer("echo" + std::to_string(width) + "x" + std::to_string(height),
            {"echo", std::to_string(width), std::to_string(height)});
  if (!peer.Started()) {
    state.SkipWithError("the peer script did not start");
    return;
  }
  const std::size_t frameBytes = 8 + 4 * width * height;
  loopback::PlainEcho plain(frameBytes, frameBytes);
  std::vector<std::uint8_t> plainFrame(frameBytes, 7);
  std::vector<float> cells(width * height, 1.5f);
  std::vector<float> reply(width * height);
  const auto plainRound = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerRound; ++i) {
      loopback::WriteAll(plain.Socket(), plainFrame.data(), frameBytes);
      loopback::ReadAll(plain.Socket(), plainFrame.data(), frameBytes);
    }
    return Seconds(start);
  };
  const auto pluginRound = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerRound; ++i) {
      Net().plugin.SendFrame(static_cast<float>(width), static_cast<float>(height), cells, peer.Name());
      Net().plugin.ReceiveFrame(static_cast<float>(width), static_cast<float>(height), reply, peer.Name());
    }
    return Seconds(start);
  };
  // One round each before timing, so that both connections have grown
  // their socket buffers.
  plainRound();
  pluginRound();
  std::vector<double> plainSeconds;
  std::vector<double> pluginSeconds;
  for (auto _ : state) {
    // Taking turns keeps both under the same load of the machine.
    plainSeconds.push_back(plainRound());
    pluginSeconds.push_back(pluginRound());
  }
  if (reply != cells) state.SkipWithError("the frames came back changed");
  const double plainMedian = loopback::Median(plainSeconds);
  const double pluginMedian = loopback::Median(pluginSeconds);
  state.counters["plain_fps"] = kFramesPerRound / plainMedian;
  state.counters["plugin_fps"] = kFramesPerRound / pluginMedian;
  state.counters["ratio"] = plainMedian / pluginMedian;
}

BENCHMARK(BM_ValuesAlreadyWaiting)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FrameLoop)->Args({64, 64})->Args({512, 511})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--peer") == 0) return RunPeer(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
