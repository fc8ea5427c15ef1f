// olven2qnet with a network library that lacks SendPacketTo and
// ReadPacketFromClient: the operations that need them do nothing, and the
// receive operations do not wait for a packet that could never be read.
#include <gtest/gtest.h>

#include "FakeQClient.h"
#include "PluginUnderTest.h"

namespace {

TEST(NetPluginPartialLibraryTest, OperationsWhoseEntryPointsAreMissingDoNothing) {
  PluginUnderTest plugin;
  ASSERT_EQ(plugin.Open(), 0);
  void* library = ::dlopen(FAKE_QCLIENT_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  auto state = reinterpret_cast<FakeQClientStateProc>(::dlsym(library, "FakeQClientState"));
  ASSERT_NE(state, nullptr);
  FakeQClient& fake = *state();

  EXPECT_EQ(plugin.Do(kConnect, "127.0.0.1:1", "me"), 0);
  ASSERT_EQ(fake.CallsTo("Connect").size(), 1u);
  fake.Reset();

  const float one = 1.0f;
  float cell = 2.0f;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plugin.Do(kSendFrame, &one, &one, &cell, "peer"), 0);
  EXPECT_EQ(plugin.Do(kSendValue, &cell, "peer"), 0);
  EXPECT_EQ(plugin.Do(kReceiveFrame, &one, &one, &cell, "peer"), 0);
  EXPECT_EQ(plugin.Do(kReceiveValue, &cell, "peer"), 0);
  EXPECT_LT(ElapsedSince(start), std::chrono::milliseconds(1000));
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(cell, 2.0f);

  EXPECT_EQ(plugin.Do(kPoll), 0);
  EXPECT_EQ(fake.CallsTo("PollNetwork").size(), 1u);
  EXPECT_EQ(plugin.Close(), 0);
  ::dlclose(library);
}

}  // namespace
