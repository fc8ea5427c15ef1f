// The qnet-relay program: its command line, the port it reports, and a
// clean stop on SIGTERM.
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "RelayHarness.h"

extern char** environ;

namespace {

const char kRelayPath[] = OLVEN_BIN_DIR "/qnet-relay";

// qnet-relay as a child process with its standard output on a pipe.
class RelayProcess {
 public:
  explicit RelayProcess(std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), kRelayPath);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, kRelayPath, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = ::fdopen(out[0], "r");
  }
  ~RelayProcess() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (output_ != nullptr) std::fclose(output_);
  }
  std::string FirstLine() {
    char line[256] = {};
    return output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr ? line : "";
  }
  void Signal(int number) { ::kill(pid_, number); }
  // The exit status, or -1 when the program did not exit normally.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  bool waited_ = false;
};

TEST(RelayProgramTest, ReportsItsPortServesClientsAndStopsOnSigterm) {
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
  EXPECT_EQ(relay.Wait(), 0);
}

TEST(RelayProgramTest, HelpIsPrintedAndTheProgramEnds) {
  RelayProcess relay({"--help"});
  ASSERT_TRUE(relay.Started());
  EXPECT_EQ(relay.FirstLine().rfind("usage: qnet-relay", 0), 0u);
  EXPECT_EQ(relay.Wait(), 0);
}

class RelayBadCommandLineTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RelayBadCommandLineTest, EndsWithStatusTwoAndListensNowhere) {
  RelayProcess relay(GetParam());
  ASSERT_TRUE(relay.Started());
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
  EXPECT_EQ(relay.Wait(), 1);
}

}  // namespace
