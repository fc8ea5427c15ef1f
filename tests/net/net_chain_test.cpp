// The whole chain: the example scripts net_echo.ovs and net_sender.ovs
// compiled by OlvenComp for refcore, each run to its end by the display-free
// simulator in a process of its own, olven2qnet in each loading the real
// QClient.so (beside the runner), all meeting at a qnet-relay on a free port.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "RelayHarness.h"

namespace {

// A scratch folder for the scripts and what the compiler and runners write.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/olven-net-chain-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    for (const std::string& file : files_) std::remove(file.c_str());
    ::rmdir(path_.c_str());
  }
  std::string File(const std::string& name) {
    files_.push_back(path_ + "/" + name);
    return files_.back();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An example script, pointed at the test's relay instead of the usual one.
std::string ExampleFor(const std::string& name, const std::string& relayAddress) {
  std::string text = ReadFile(OLVEN_EXAMPLES_DIR "/" + name);
  const std::string usual = "127.0.0.1:7077";
  const std::size_t at = text.find(usual);
  EXPECT_NE(at, std::string::npos) << name;
  if (at != std::string::npos) text.replace(at, usual.size(), relayAddress);
  return text;
}

// What a runner printed: whether the program finished, its variables and
// its registers' cells.
struct RunResult {
  bool finished = false;
  std::map<std::string, float> variables;
  std::map<std::string, std::vector<float>> registers;
};

RunResult ParseRun(const std::string& output) {
  RunResult result;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, name;
    words >> kind;
    if (kind == "finished") {
      int flag = 0;
      words >> flag;
      result.finished = flag == 1;
    } else if (kind == "var") {
      float value = 0;
      words >> name >> value;
      result.variables[name] = value;
    } else if (kind == "reg") {
      unsigned width = 0, height = 0;
      words >> name >> width >> height;
      std::vector<float>& cells = result.registers[name];
      float value;
      while (words >> value) cells.push_back(value);
    }
  }
  return result;
}

std::string Compile(Scratch& scratch, const std::string& script) {
  const std::string log = scratch.File(script.substr(script.rfind('/') + 1) + ".log");
  ChildProcess compiler({OLVEN_COMPILER, script, "0"}, log);
  EXPECT_EQ(compiler.Wait(), 0) << ReadFile(log);
  EXPECT_NE(ReadFile(log).find(" 0 WARNINGS, 0 ERRORS"), std::string::npos) << ReadFile(log);
  return script.substr(0, script.rfind('.')) + ".olven";
}

std::vector<float> PictureOfTheSender() {
  std::vector<float> picture(64, 1.0f);
  picture[4 * 8 + 3] = 10.0f;
  picture[7 * 8 + 7] = -2.5f;
  return picture;
}

// How many milliseconds after the echo the sender starts: at once, or
// within the second that the echo's connect waits.
class NetChainTest : public ::testing::TestWithParam<int> {};

TEST_P(NetChainTest, ExampleScriptsExchangeARegisterAndAValueThroughTheRelay) {
  ChildProcess relay({OLVEN_BIN_DIR "/qnet-relay", "--port", "0"});
  ASSERT_TRUE(relay.Started());
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(relay.ReadLine().c_str(), "listening on 127.0.0.1:%u", &port), 1);
  const std::string address = "127.0.0.1:" + std::to_string(port);

  Scratch scratch;
  const std::string echoScript = scratch.Write("net_echo.ovs", ExampleFor("net_echo.ovs", address));
  const std::string senderScript = scratch.Write("net_sender.ovs", ExampleFor("net_sender.ovs", address));
  const std::string echoProgram = Compile(scratch, echoScript);
  const std::string senderProgram = Compile(scratch, senderScript);
  scratch.File("net_echo.olven");
  scratch.File("net_sender.olven");
  ASSERT_FALSE(HasFailure());

  // As the README says: the echo first, then the sender.
  const std::string echoOutput = scratch.File("echo.out");
  ChildProcess echo({NET_CHAIN_RUNNER, echoProgram}, echoOutput);
  ASSERT_TRUE(echo.Started());
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
  const std::string senderOutput = scratch.File("sender.out");
  ChildProcess sender({NET_CHAIN_RUNNER, senderProgram}, senderOutput);
  ASSERT_TRUE(sender.Started());
  EXPECT_EQ(sender.Wait(), 0);
  EXPECT_EQ(echo.Wait(), 0);
  relay.Signal(SIGTERM);
  EXPECT_EQ(relay.Wait(), 0);

  const RunResult sent = ParseRun(ReadFile(senderOutput));
  const RunResult echoed = ParseRun(ReadFile(echoOutput));
  EXPECT_TRUE(sent.finished);
  EXPECT_TRUE(echoed.finished);

  const std::vector<float> picture = PictureOfTheSender();
  std::vector<float> doubled(picture);
  for (float& cell : doubled) cell *= 2.0f;
  EXPECT_EQ(sent.registers.at("picture"), picture);
  EXPECT_EQ(echoed.registers.at("work"), doubled);
  EXPECT_EQ(sent.registers.at("reply"), doubled);
  EXPECT_EQ(echoed.variables.at("value"), 42.0f);
  EXPECT_EQ(sent.variables.at("answer"), 42.0f);
}

INSTANTIATE_TEST_SUITE_P(SenderStartedAfter, NetChainTest,
                         ::testing::Values(0, 400),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

}  // namespace
