// olven2qnet against a network library whose calls the test holds at their
// entry (see HeldQClient.h): a stop that lands inside an operation before
// the library's wait has begun ends the operation all the same; a stop
// before the operation began leaves its waits alone.
#include <future>

#include <gtest/gtest.h>

#include "HeldQClient.h"
#include "PluginUnderTest.h"

namespace {

const char kPeer[] = "peer";
// How long a test lets the plug-in take to reach the library.
constexpr int kReachBoundMs = 5000;
constexpr std::chrono::seconds kStoppedCallEnds(1);

template <typename Proc>
Proc FindInHeldLibrary(const char* name) {
  void* library = ::dlopen(FAKE_QCLIENT_PATH, RTLD_NOW | RTLD_LOCAL);
  auto proc = library == nullptr ? nullptr : reinterpret_cast<Proc>(::dlsym(library, name));
  if (proc == nullptr) {
    ADD_FAILURE() << "cannot find " << name << " in " << FAKE_QCLIENT_PATH;
    std::abort();
  }
  return proc;
}

struct HeldLibrary {
  HeldQClientHoldNextProc HoldNext = FindInHeldLibrary<HeldQClientHoldNextProc>("HeldQClient_HoldNext");
  HeldQClientAwaitHeldProc AwaitHeld = FindInHeldLibrary<HeldQClientAwaitHeldProc>("HeldQClient_AwaitHeld");
  HeldQClientLetProc Let = FindInHeldLibrary<HeldQClientLetProc>("HeldQClient_Let");
  HeldQClientAwaitWaitProc AwaitWait = FindInHeldLibrary<HeldQClientAwaitWaitProc>("HeldQClient_AwaitWait");
  HeldQClientLastWaitProc LastWait = FindInHeldLibrary<HeldQClientLastWaitProc>("HeldQClient_LastWait");
};

class NetPluginStopGapTest : public ::testing::Test {
 protected:
  static PluginUnderTest& Plugin() {
    static PluginUnderTest plugin;
    return plugin;
  }
  static HeldLibrary& Held() {
    static HeldLibrary held;
    return held;
  }

  // The process connects once, a connect costs a second, and again after
  // a test whose connect failed.
  void SetUp() override {
    if (!sConnected) {
      ASSERT_EQ(Plugin().Open(), 0);
      ASSERT_EQ(Plugin().Do(kConnect, "127.0.0.1:1", "me"), 0);
      sConnected = true;
    }
  }

  static bool sConnected;
  float value_ = 7.0f;
  const float width_ = 2.0f;
  const float height_ = 2.0f;
  float cells_[4] = {1.0f, 2.0f, 3.0f, 4.0f};
};

bool NetPluginStopGapTest::sConnected = false;

struct GapCase {
  const char* name;
  int operation;
  const char* heldEntry;  // where the stop lands: before this call's wait
};

void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }

class StopInTheGapTest : public NetPluginStopGapTest, public ::testing::WithParamInterface<GapCase> {
 protected:
  std::future<int> Begin(int operation) {
    return std::async(std::launch::async, [this, operation] {
      switch (operation) {
        case kSendFrame:
          return Plugin().Do(kSendFrame, &width_, &height_, cells_, kPeer);
        case kReceiveFrame:
          return Plugin().Do(kReceiveFrame, &width_, &height_, cells_, kPeer);
        case kConnect:
          // The held connect fails, as one that finds no relay.
          sConnected = false;
          return Plugin().Do(kConnect, "127.0.0.1:1", "me");
        default:
          return Plugin().Do(operation, &value_, kPeer);
      }
    });
  }
};

TEST_P(StopInTheGapTest, EndsTheOperationWithinASecond) {
  const GapCase& c = GetParam();
  Held().HoldNext(c.heldEntry);
  std::future<int> call = Begin(c.operation);
  ASSERT_TRUE(Held().AwaitHeld(kReachBoundMs)) << "the operation never called " << c.heldEntry;
  Plugin().StopThreadRun();
  Held().Let();
  EXPECT_EQ(call.wait_for(kStoppedCallEnds), std::future_status::ready)
      << c.name << " still waits a second after a stop that came before its wait in " << c.heldEntry;
  EXPECT_EQ(call.get(), 0);
  EXPECT_TRUE(Held().LastWait().stoppedAtStart) << "the library's wait did not count the stop";
}

INSTANTIATE_TEST_SUITE_P(Operations, StopInTheGapTest,
                         ::testing::Values(GapCase{"SendFrame", kSendFrame, "SendPacketTo"},
                                           GapCase{"SendValue", kSendValue, "SendPacketTo"},
                                           GapCase{"ReceiveValue", kReceiveValue, "PollNetwork"},
                                           GapCase{"ReceiveFrame", kReceiveFrame, "PollNetwork"},
                                           GapCase{"Connect", kConnect, "Connect"}),
                         [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; });

TEST_F(NetPluginStopGapTest, AStopBeforeTheOperationBeganLeavesItsWaitAlone) {
  Plugin().StopThreadRun();
  Plugin().StopSimRun();
  Held().HoldNext("SendPacketTo");
  std::future<int> call =
      std::async(std::launch::async, [this] { return Plugin().Do(kSendValue, &value_, kPeer); });
  ASSERT_TRUE(Held().AwaitHeld(kReachBoundMs)) << "the send never reached the library";
  Held().Let();
  ASSERT_TRUE(Held().AwaitWait(kReachBoundMs)) << "the send never began its wait";
  EXPECT_FALSE(Held().LastWait().stoppedAtStart) << "an earlier stop counted for the send";
  // The next stop ends it.
  Plugin().StopThreadRun();
  EXPECT_EQ(call.wait_for(kStoppedCallEnds), std::future_status::ready);
  call.get();
  EXPECT_TRUE(Held().LastWait().endedByStop);
}

}  // namespace
