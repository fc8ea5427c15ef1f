// What one Stop does to the plug-in's calls, counted over many rounds with
// the real QClient.so beside this program and a relay on a thread of it.
// Not a speed benchmark: it prints counts, and its exit status is 0 only
// when every count is as it must be.
//
// - Stopped frame sends: the script sends a 2048 x 2047 frame (the largest
//   that travels) to a peer that never reads, and a stop comes 1 to 25 ms
//   after each call began, wherever in the call that is. Counted: the calls
//   still waiting 1.5 s after their stop (must be 0). The call's start is
//   taken just before Olven_Do: without a delay the stop may come before the
//   operation has begun, and then rightly does not end it.
// - Stop, then call: a stop comes first, then the script waits for a value
//   that the peer sends 0 to 5 ms later. Counted: receives ended without
//   their value (must be 0).
// - Stopped receives: the script waits for a value that has not been sent,
//   a stop ends the wait 1 to 25 ms later, the peer then sends the value and
//   the next receive must take it. Counted: receives still waiting 1.5 s
//   after their stop, and values that never arrived or came out of order
//   (both must be 0).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "OpenedNetPlugin.h"
#include "QnetClient.h"
#include "RelayServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kScript[] = "script";
constexpr char kPeer[] = "peer";
constexpr char kSink[] = "sink";
constexpr int kFrameRounds = 60;
constexpr int kReceiveRounds = 200;
constexpr std::chrono::milliseconds kStoppedCallBound(1500);
// A call that the second stop does not free either would hang the count.
constexpr std::chrono::seconds kGiveUp(10);

// A call of the plug-in on a thread of its own, begun when the object is
// made; Began tells when it was about to enter Olven_Do.
class ScriptCall {
 public:
  template <typename Body>
  explicit ScriptCall(Body body)
      : done_(std::async(std::launch::async, [this, body] {
          began_.store(Clock::now().time_since_epoch().count());
          body();
        })) {}
  Clock::time_point Began() const {
    long long began = 0;
    while ((began = began_.load()) == 0) std::this_thread::yield();
    return Clock::time_point(Clock::duration(began));
  }
  bool EndsBy(Clock::time_point deadline) { return done_.wait_until(deadline) == std::future_status::ready; }

 private:
  std::atomic<long long> began_{0};
  std::future<void> done_;
};

struct Counts {
  int stillWaiting = 0;
  int wronglyEnded = 0;
  int lost = 0;
};

// Stops the call between 1 and maxDelay ms after it began; true when it
// ended within kStoppedCallBound of the stop. One that did not is stopped
// again.
bool StopsInTime(OpenedNetPlugin& plugin, ScriptCall& call, std::mt19937& random, int maxDelayMs) {
  std::uniform_int_distribution<int> delay(1, maxDelayMs);
  std::this_thread::sleep_until(call.Began() + std::chrono::milliseconds(delay(random)));
  plugin.StopThreadRun();
  if (call.EndsBy(Clock::now() + kStoppedCallBound)) return true;
  plugin.StopThreadRun();
  if (!call.EndsBy(Clock::now() + kGiveUp)) {
    std::fputs("a stopped call did not end even after a second stop\n", stderr);
    std::_Exit(2);
  }
  return false;
}

int StoppedFrameSends(OpenedNetPlugin& plugin, std::mt19937& random) {
  const float width = 2048.0f;
  const float height = 2047.0f;
  const std::vector<float> cells(2048u * 2047u, 1.0f);
  int stillWaiting = 0;
  for (int round = 0; round < kFrameRounds; ++round) {
    ScriptCall call([&] { plugin.Do(kSendFrame, &width, &height, cells.data(), kSink); });
    if (!StopsInTime(plugin, call, random, 25)) ++stillWaiting;
  }
  return stillWaiting;
}

bool SendValue(qnet::QnetClient& peer, float value) { return peer.Send(kScript, &value, sizeof value); }

Counts StopThenCall(OpenedNetPlugin& plugin, qnet::QnetClient& peer, std::mt19937& random) {
  Counts counts;
  std::uniform_int_distribution<int> delay(0, 5);
  for (int round = 0; round < kReceiveRounds; ++round) {
    plugin.StopThreadRun();
    float value = -1.0f;
    ScriptCall call([&] { plugin.Do(kReceiveValue, &value, kPeer); });
    std::this_thread::sleep_until(call.Began() + std::chrono::milliseconds(delay(random)));
    SendValue(peer, static_cast<float>(round));
    if (!call.EndsBy(Clock::now() + kGiveUp)) {
      std::fputs("a receive never ended\n", stderr);
      std::_Exit(2);
    }
    if (value == -1.0f) ++counts.wronglyEnded;
    else if (value != static_cast<float>(round)) ++counts.lost;
  }
  return counts;
}

Counts StoppedReceives(OpenedNetPlugin& plugin, qnet::QnetClient& peer, std::mt19937& random) {
  Counts counts;
  for (int round = 0; round < kReceiveRounds; ++round) {
    float value = -1.0f;
    {
      ScriptCall stopped([&] { plugin.Do(kReceiveValue, &value, kPeer); });
      if (!StopsInTime(plugin, stopped, random, 25)) ++counts.stillWaiting;
    }
    if (value != -1.0f) ++counts.lost;  // a value taken before it was sent
    SendValue(peer, static_cast<float>(round));
    ScriptCall next([&] { plugin.Do(kReceiveValue, &value, kPeer); });
    if (!next.EndsBy(Clock::now() + kGiveUp) || value != static_cast<float>(round)) ++counts.lost;
  }
  return counts;
}

}  // namespace

int main() {
  qnet::RelayServer relay(qnet::RelayConfig{"127.0.0.1", 0});
  std::string error;
  if (!relay.Start(error)) {
    std::fprintf(stderr, "relay: %s\n", error.c_str());
    return 2;
  }
  std::thread relayThread([&] { relay.Run(); });
  const std::string address = "127.0.0.1:" + std::to_string(relay.Port());

  OpenedNetPlugin plugin;
  qnet::QnetClient peer;
  qnet::QnetClient sink;  // never reads
  if (!plugin.Load() || peer.Connect(address, kPeer) != qnet::kConnected ||
      sink.Connect(address, kSink) != qnet::kConnected) {
    std::fputs("cannot set up the plug-in and its peers\n", stderr);
    return 2;
  }
  plugin.Do(kConnect, address.c_str(), kScript);

  std::mt19937 random(25);
  const int framesWaiting = StoppedFrameSends(plugin, random);
  const Counts stopThenCall = StopThenCall(plugin, peer, random);
  const Counts stoppedReceives = StoppedReceives(plugin, peer, random);

  std::printf("stopped frame sends: %d of %d still waiting %lld ms after their stop\n", framesWaiting,
              kFrameRounds, static_cast<long long>(kStoppedCallBound.count()));
  std::printf("stop, then receive: %d of %d ended without their value, %d other value\n",
              stopThenCall.wronglyEnded, kReceiveRounds, stopThenCall.lost);
  std::printf("stopped receives: %d of %d still waiting %lld ms after their stop, %d values lost\n",
              stoppedReceives.stillWaiting, kReceiveRounds, static_cast<long long>(kStoppedCallBound.count()),
              stoppedReceives.lost);

  sink.Disconnect();
  peer.Disconnect();
  relay.Stop();
  relayThread.join();
  const bool sound = framesWaiting == 0 && stopThenCall.wronglyEnded == 0 && stopThenCall.lost == 0 &&
                     stoppedReceives.stillWaiting == 0 && stoppedReceives.lost == 0;
  return sound ? 0 : 1;
}
