// olven2qnet with the real QClient.so beside this program and a relay on a
// thread of it: what a waiting script costs, a stop from another thread
// while the plug-in waits in a receive or in a send that the relay holds
// back, the calls after a stop, packets that are already there, and frames
// too large to receive or to send.
#include <atomic>
#include <sys/resource.h>
#include <thread>

#include <gtest/gtest.h>

#include "FiguresMeasurable.h"
#include "PluginUnderTest.h"
#include "RelayHarness.h"
#include "support/FiguresMeasurable.h"
#include "support/WaitFor.h"

namespace {

constexpr char kMe[] = "script";
constexpr char kPeer[] = "peer";

// CPU time of the calling thread.
std::chrono::microseconds ThreadCpuTime() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

std::vector<std::uint8_t> ValueBytes(float value) {
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// One plug-in per process, connected once: a connect costs a second.
class NetPluginLiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    relay_ = new RelayThread();
    plugin_ = new PluginUnderTest();
    ASSERT_EQ(plugin_->Open(), 0);
    const std::string address = relay_->Address();
    ASSERT_EQ(plugin_->Do(kConnect, address.c_str(), kMe), 0);
  }
  static void TearDownTestSuite() {
    plugin_->Close();
    delete relay_;
  }
  void SetUp() override {
    plugin_->StartThreadRun();
    // The relay lets the last test's peer go on its next round.
    ASSERT_EQ(ConnectOnceFree(peer_, relay_->Address(), kPeer), qnet::kConnected);
  }

  static RelayThread* relay_;
  static PluginUnderTest* plugin_;
  qnet::QnetClient peer_;
};

RelayThread* NetPluginLiveTest::relay_ = nullptr;
PluginUnderTest* NetPluginLiveTest::plugin_ = nullptr;

TEST_F(NetPluginLiveTest, ScriptWaitingInAReceiveUsesLittleOfACore) {
  float value = 0.0f;
  std::chrono::microseconds cpu{};
  std::chrono::milliseconds waited{};
  std::chrono::steady_clock::time_point start;
  std::atomic<bool> started{false};
  std::thread script([&] {
    const auto cpuBefore = ThreadCpuTime();
    start = std::chrono::steady_clock::now();
    started = true;
    plugin_->Do(kReceiveValue, &value, kPeer);
    waited = ElapsedSince(start);
    cpu = ThreadCpuTime() - cpuBefore;
  });
  ASSERT_TRUE(WaitUntil([&] { return started.load(); })) << "the script thread never started";
  // The value comes a second and a half after the receive began.
  std::this_thread::sleep_until(start + std::chrono::milliseconds(1500));
  const auto sent = ValueBytes(42.0f);
  ASSERT_TRUE(peer_.Send(kMe, sent.data(), sent.size()));
  script.join();
  EXPECT_EQ(value, 42.0f);
  EXPECT_GE(waited, std::chrono::milliseconds(1400));
  // Under 5% of a core: the wait sleeps in the system between checks.
  if (kFiguresMeasurable) {
    EXPECT_LT(cpu.count(), std::chrono::duration_cast<std::chrono::microseconds>(waited).count() / 20)
        << "CPU time " << cpu.count() << " us over " << waited.count() << " ms";
  }
}

TEST_F(NetPluginLiveTest, StopFromAnotherThreadEndsAWaitingReceive) {
  float value = 5.0f;
  std::atomic<bool> returned{false};
  std::thread script([&] {
    plugin_->Do(kReceiveValue, &value, kPeer);
    returned = true;
  });
  // Nothing comes for the receive, so only a stop ends it; nothing tells
  // when it has begun, so the stops go on until it returns.
  StopUntilReturned([] { plugin_->StopThreadRun(); }, returned, "a receive waiting for its packet");
  script.join();
  EXPECT_EQ(value, 5.0f);
}

TEST_F(NetPluginLiveTest, StopFromAnotherThreadEndsASendThatTheRelayHoldsBack) {
  // A peer that never reads: the frames fill what the relay and the sockets
  // hold for it, and then a send waits for room. It has a name of its own,
  // so that the frames still on their way to it go nowhere once it leaves.
  qnet::QnetClient sink;
  ASSERT_EQ(ConnectOnceFree(sink, relay_->Address(), "sink"), qnet::kConnected);
  const float width = 512.0f;
  const float height = 511.0f;
  std::vector<float> cells(512 * 511, 1.0f);
  std::atomic<int> sent{0};
  std::atomic<bool> stopped{false};
  std::atomic<bool> returned{false};
  std::thread script([&] {
    while (!stopped.load()) {
      plugin_->Do(kSendFrame, &width, &height, cells.data(), "sink");
      ++sent;
    }
    returned = true;
  });
  EXPECT_TRUE(AwaitStall(sent)) << "the sends never stalled";
  stopped = true;
  // The stall may have been judged between two sends, where a stop meets
  // nothing: the stops go on until the send under way returns.
  StopUntilReturned([] { plugin_->StopSimRun(); }, returned, "a send that the relay holds back");
  script.join();
  EXPECT_GT(sent.load(), 0);
}

// The end of a run as the simulator makes it: its worker's stop, then the
// GUI thread's. Every end of a run (a breakpoint, the program's end, Stop,
// Reload) makes these calls, whether or not anything waited.
void EndARun(PluginUnderTest& plugin) {
  plugin.StopThreadRun();
  plugin.StopSimRun();
}

TEST_F(NetPluginLiveTest, AfterARunEndsAStepSendsAndReceives) {
  plugin_->StartSimRun();
  plugin_->StartThreadRun();
  EndARun(*plugin_);

  // The Steps that follow call no start.
  const float sent = 7.0f;
  EXPECT_EQ(plugin_->Do(kSendValue, &sent, kPeer), 0);
  EXPECT_EQ(TakeNext(peer_, kMe), ValueBytes(7.0f));
  const float width = 2.0f;
  const float height = 1.0f;
  const std::vector<float> cells = {1.5f, -2.0f};
  EXPECT_EQ(plugin_->Do(kSendFrame, &width, &height, cells.data(), kPeer), 0);
  EXPECT_EQ(TakeNext(peer_, kMe), FrameBytes(2, 1, cells));

  const auto answer = ValueBytes(8.0f);
  ASSERT_TRUE(peer_.Send(kMe, answer.data(), answer.size()));
  const auto frame = FrameBytes(2, 1, {3.0f, 4.0f});
  ASSERT_TRUE(peer_.Send(kMe, frame.data(), frame.size()));
  float received = 0.0f;
  EXPECT_EQ(plugin_->Do(kReceiveValue, &received, kPeer), 0);
  EXPECT_EQ(received, 8.0f);
  std::vector<float> destination(2, 0.0f);
  EXPECT_EQ(plugin_->Do(kReceiveFrame, &width, &height, destination.data(), kPeer), 0);
  EXPECT_EQ(destination, (std::vector<float>{3.0f, 4.0f}));
}

TEST_F(NetPluginLiveTest, AfterARunEndsAndAReloadAConnectWorks) {
  EndARun(*plugin_);
  // Reload: the simulator unloads and loads the simulation again.
  ASSERT_EQ(plugin_->Close(), 0);
  ASSERT_EQ(plugin_->Open(), 0);
  const std::string address = relay_->Address();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plugin_->Do(kConnect, address.c_str(), "reloaded"), 0);
  EXPECT_GE(ElapsedSince(start), std::chrono::milliseconds(1000));

  const float sent = 9.0f;
  EXPECT_EQ(plugin_->Do(kSendValue, &sent, kPeer), 0);
  EXPECT_EQ(TakeNext(peer_, "reloaded"), ValueBytes(9.0f));
  const auto answer = ValueBytes(10.0f);
  ASSERT_TRUE(peer_.Send("reloaded", answer.data(), answer.size()));
  float received = 0.0f;
  EXPECT_EQ(plugin_->Do(kReceiveValue, &received, kPeer), 0);
  EXPECT_EQ(received, 10.0f);

  // Back under the name the other tests use; the relay let it go a second ago.
  ASSERT_EQ(plugin_->Do(kConnect, address.c_str(), kMe), 0);
}

TEST_F(NetPluginLiveTest, PacketsAlreadyThereAreTakenWithoutAWaitEach) {
  constexpr int kValues = 200;
  for (int i = 0; i < kValues; ++i) {
    const auto value = ValueBytes(static_cast<float>(i));
    ASSERT_TRUE(peer_.Send(kMe, value.data(), value.size()));
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kValues; ++i) {
    float value = -1.0f;
    ASSERT_EQ(plugin_->Do(kReceiveValue, &value, kPeer), 0);
    ASSERT_EQ(value, static_cast<float>(i));
  }
  // Microseconds each once they are there; a fixed wait per receive of even
  // 5 ms would pass the bound.
  EXPECT_LT(ElapsedSince(start), std::chrono::milliseconds(1000));
}

TEST_F(NetPluginLiveTest, FrameTooLargeToSendIsRefusedInTheStatusAndTheLargestOneArrives) {
  // 4,194,302 cells: with its header exactly the largest packet, 16 MiB.
  const float largestWidth = 2048.0f;
  const float largestHeight = 2047.0f;
  std::vector<float> cells(2048 * 2048, 0.5f);
  cells[2048 * 2047 - 1] = 6.0f;

  // The peer reads while the script sends: more than the relay and the
  // sockets hold for it is under way.
  std::vector<std::uint8_t> first;
  std::vector<std::uint8_t> second;
  std::thread reader([&] {
    first = TakeNext(peer_, kMe);
    second = TakeNext(peer_, kMe);
  });
  const float tooWide = 2048.0f;
  const float tooHigh = 2048.0f;
  EXPECT_EQ(plugin_->Do(kSendFrame, &tooWide, &tooHigh, cells.data(), kPeer), 1);
  EXPECT_EQ(plugin_->Do(kSendFrame, &largestWidth, &largestHeight, cells.data(), kPeer), 0);
  const float marker = 5.0f;
  EXPECT_EQ(plugin_->Do(kSendValue, &marker, kPeer), 0);
  reader.join();

  ASSERT_EQ(first.size(), 8u + 4u * 2048u * 2047u);
  EXPECT_EQ(first, FrameBytes(2048, 2047, std::vector<float>(cells.begin(), cells.begin() + 2048 * 2047)));
  EXPECT_EQ(second, ValueBytes(5.0f));
}

TEST_F(NetPluginLiveTest, FrameTooLargeForTheReceiveBufferIsDroppedAndTheNextValueIsRight) {
  // 262,143 cells: one more than 1 MiB holds.
  const std::vector<float> large(262143, 3.0f);
  const auto frame = FrameBytes(262143, 1, large);
  ASSERT_TRUE(peer_.Send(kMe, frame.data(), frame.size()));
  const auto seventySeven = ValueBytes(77.0f);
  ASSERT_TRUE(peer_.Send(kMe, seventySeven.data(), seventySeven.size()));
  for (const float expected : {262143.0f, 2.0f}) {  // as a script would expect it, or not
    SCOPED_TRACE(expected);
    const float width = expected;
    const float height = 1.0f;
    std::vector<float> destination(262143, -1.0f);
    EXPECT_EQ(plugin_->Do(kReceiveFrame, &width, &height, destination.data(), kPeer), 0);
    EXPECT_EQ(destination[0], -1.0f);
    float value = 0.0f;
    EXPECT_EQ(plugin_->Do(kReceiveValue, &value, kPeer), 0);
    EXPECT_EQ(value, 77.0f);
    if (expected == 262143.0f) {
      ASSERT_TRUE(peer_.Send(kMe, frame.data(), frame.size()));
      ASSERT_TRUE(peer_.Send(kMe, seventySeven.data(), seventySeven.size()));
    }
  }
}

}  // namespace
