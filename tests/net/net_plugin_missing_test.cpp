// olven2qnet in a program that has no network library beside it (and none
// on the system's search path): every call still answers, and nothing waits.
#include <gtest/gtest.h>

#include "PluginUnderTest.h"

namespace {

TEST(NetPluginMissingLibraryTest, EveryOperationAnswersWithoutEffect) {
  PluginUnderTest plugin;
  EXPECT_EQ(plugin.Open(), 0);
  const float two = 2.0f;
  float cells[4] = {1, 2, 3, 4};
  float value = 9.0f;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plugin.Do(kConnect, "127.0.0.1:1", "me"), 0);
  EXPECT_EQ(plugin.Do(kPoll), 0);
  EXPECT_EQ(plugin.Do(kSendFrame, &two, &two, cells, "peer"), 0);
  EXPECT_EQ(plugin.Do(kSendValue, &value, "peer"), 0);
  EXPECT_EQ(plugin.Do(kReceiveFrame, &two, &two, cells, "peer"), 0);
  EXPECT_EQ(plugin.Do(kReceiveValue, &value, "peer"), 0);
  EXPECT_EQ(plugin.Do(kNone), 0);
  EXPECT_LT(ElapsedSince(start), std::chrono::milliseconds(1000));  // no connect, so no wait
  EXPECT_EQ(plugin.Do(7), -1);
  EXPECT_EQ(plugin.Do(-1), -1);
  EXPECT_EQ(cells[3], 4.0f);
  EXPECT_EQ(value, 9.0f);
  plugin.RunHooks();
  EXPECT_EQ(plugin.Close(), 0);
}

}  // namespace
