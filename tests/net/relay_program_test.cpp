// The qnet-relay program: its command line, the port it reports, a clean
// stop on SIGTERM, and the processor time it spends on sparse traffic.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "RelayHarness.h"
#include "support/FiguresMeasurable.h"

namespace {

const char kRelayPath[] = OLVEN_BIN_DIR "/qnet-relay";

// qnet-relay with the given arguments.
class RelayProcess : public ChildProcess {
 public:
  // The program path is put in front of the arguments, so ChildProcess gets a full argument list
  // with the relay first, as a command line would have it.
  explicit RelayProcess(std::vector<std::string> args) : ChildProcess(WithProgram(std::move(args))) {}
  std::string FirstLine() { return ReadLine(); }

 private:
  static std::vector<std::string> WithProgram(std::vector<std::string> args) {
    args.insert(args.begin(), kRelayPath);
    return args;
  }
};

TEST(RelayProgramTest, ReportsItsPortServesClientsAndStopsOnSigterm) {
  // Port 0 leaves the choice of a free port to the system; the relay's first line is the only way
  // the test learns which one it got.
  RelayProcess relay({"--port", "0", "--bind", "127.0.0.1"});
  ASSERT_TRUE(relay.Started());
  const std::string line = relay.FirstLine();
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "listening on 127.0.0.1:%u", &port), 1) << line;
  ASSERT_GT(port, 0u);

  const std::string address = "127.0.0.1:" + std::to_string(port);
  qnet::QnetClient alice;
  qnet::QnetClient bob;
  ASSERT_EQ(alice.Connect(address, "alice"), qnet::kConnected);
  ASSERT_EQ(bob.Connect(address, "bob"), qnet::kConnected);
  ExpectDelivered(alice, "alice", bob, "bob", Bytes("over the wire"));

  relay.Signal(SIGTERM);
  // Status 0 after SIGTERM is what shows the stop was handled and not a death by the signal.
  EXPECT_EQ(relay.Wait(), 0);
}

// The processor time a process has used so far, user and system.
std::chrono::milliseconds ProcessorTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command name, which ends with the last ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  // The state is field 3 of the stat line, so skipping 11 fields (3 to 13) leaves user ticks (14)
  // and system ticks (15) next.
  for (int skipped = 0; skipped < 11; ++skipped) fields >> field;
  long long userTicks = 0;
  long long systemTicks = 0;
  fields >> userTicks >> systemTicks;
  // Multiplying before dividing keeps fractions of a second: at 100 ticks per second, 250 ticks
  // give 2500 ms.
  return std::chrono::milliseconds((userTicks + systemTicks) * 1000 / ::sysconf(_SC_CLK_TCK));
}

// Between packets the relay sleeps: where little comes, it costs next to
// nothing.
TEST(RelayProgramTest, SparseTrafficCostsTheRelayLittleProcessorTime) {
  RelayProcess relay({"--port", "0"});
  ASSERT_TRUE(relay.Started());
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(relay.FirstLine().c_str(), "listening on 127.0.0.1:%u", &port), 1);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  qnet::QnetClient alice;
  qnet::QnetClient bob;
  ASSERT_EQ(alice.Connect(address, "alice"), qnet::kConnected);
  ASSERT_EQ(bob.Connect(address, "bob"), qnet::kConnected);

  // The baseline is taken after both clients connected, so start-up and connection costs are not
  // counted.
  const auto used = ProcessorTime(relay.Pid());
  const auto start = std::chrono::steady_clock::now();
  const auto tick = Bytes("tick");
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(alice.Send("bob", tick.data(), tick.size()));
    ASSERT_EQ(TakeNext(bob, "alice"), tick) << "packet " << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  const auto relayMs = (ProcessorTime(relay.Pid()) - used).count();
  if (kFiguresMeasurable) {
    // 200 rounds with a 5 ms rest each last at least 1000 ms, so the relay may use at most about
    // 50 ms of that.
    EXPECT_LT(relayMs, elapsedMs / 20) << "ms of processor time in " << elapsedMs << " ms";
  }
  relay.Signal(SIGTERM);
  EXPECT_EQ(relay.Wait(), 0);
}

TEST(RelayProgramTest, HelpIsPrintedAndTheProgramEnds) {
  RelayProcess relay({"--help"});
  ASSERT_TRUE(relay.Started());
  // rfind with position 0 matches only at the start, so this checks that the line begins with the
  // usage text.
  EXPECT_EQ(relay.FirstLine().rfind("usage: qnet-relay", 0), 0u);
  EXPECT_EQ(relay.Wait(), 0);
}

class RelayBadCommandLineTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RelayBadCommandLineTest, EndsWithStatusTwoAndListensNowhere) {
  RelayProcess relay(GetParam());
  ASSERT_TRUE(relay.Started());
  // An empty first line means the program printed no listening line before it ended.
  EXPECT_EQ(relay.FirstLine(), "");
  EXPECT_EQ(relay.Wait(), 2);
}

INSTANTIATE_TEST_SUITE_P(Arguments, RelayBadCommandLineTest,
                         ::testing::Values(std::vector<std::string>{"--port"},
                                           std::vector<std::string>{"--port", "65536"},
                                           std::vector<std::string>{"--port", "-1"},
                                           std::vector<std::string>{"--port=12x"},
                                           std::vector<std::string>{"--bind="},
                                           std::vector<std::string>{"--verbose"},
                                           std::vector<std::string>{"7077"}));

TEST(RelayProgramTest, AddressThatCannotBeBoundEndsWithStatusOne) {
  RelayProcess relay({"--port", "0", "--bind", "203.0.113.1"});  // not an address of this machine
  ASSERT_TRUE(relay.Started());
  EXPECT_EQ(relay.FirstLine(), "");
  // Status 1, not the 2 of a bad command line, marks a failure to bind.
  EXPECT_EQ(relay.Wait(), 1);
}

}  // namespace
