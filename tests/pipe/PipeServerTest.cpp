// The pipe server over a real socket in a private folder: the answers byte
// by byte, clients that misbehave, the socket file's life and the variable
// list rebuilt while clients ask.
#include "PipeServer.h"
#include "PipeTestSupport.h"
#include "VariableLock.h"
#include "Variable.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string kLongName(64, 'L');

// A server over a list that the tests fill before it starts.
class PipeServerFixture : public ::testing::Test {
protected:
    void StartServer(std::chrono::milliseconds clientWait = cPipeServer::kClientWait)
    {
        server = std::make_unique<cPipeServer>(
            dir.SocketPath(), [this](const std::string& name) { return variables.Lookup(name); }, clientWait);
        ASSERT_TRUE(server->IsServing());
    }

    cSocketDir dir;
    cVariableList variables;
    std::unique_ptr<cPipeServer> server;
};

struct cExchangeCase {
    const char* label;
    cMessage request;
    std::vector<cMessage> answer;
};

std::ostream& operator<<(std::ostream& out, const cExchangeCase& exchange)
{
    return out << exchange.label;
}

class PipeExchangeTest : public PipeServerFixture, public ::testing::WithParamInterface<cExchangeCase> {
protected:
    void SetUp() override
    {
        variables.Add("first", -1.25f);
        variables.Add("gain", 2.5f);
        variables.Add("twice", 3.0f);
        variables.Add("twice", 4.0f);
        variables.Add("t_2^", 6.5f);
        variables.Add(kLongName, 7.75f);
        StartServer();
    }
};

TEST_P(PipeExchangeTest, AnswersByteForByteAndServesTheNextClient)
{
    EXPECT_EQ(Query(dir.SocketPath(), GetParam().request), GetParam().answer);
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(true, 2.5f));
}

const std::vector<cMessage> kNoReply;

INSTANTIATE_TEST_SUITE_P(
    Requests, PipeExchangeTest,
    ::testing::Values(
        cExchangeCase{"found", VariableRequest("var", "gain"), ExpectedAnswer(true, 2.5f)},
        cExchangeCase{"white_space_trimmed", VariableRequest("var", " \t\r\n\v\fgain \n"), ExpectedAnswer(true, 2.5f)},
        cExchangeCase{"inner_blank_kept", VariableRequest("var", "ga in"), ExpectedAnswer(false, -1.25f)},
        cExchangeCase{"unknown_gets_variable_0", VariableRequest("var", "nope"), ExpectedAnswer(false, -1.25f)},
        cExchangeCase{"case_counts", VariableRequest("var", "GAIN"), ExpectedAnswer(false, -1.25f)},
        cExchangeCase{"prefix_is_no_match", VariableRequest("var", "gai"), ExpectedAnswer(false, -1.25f)},
        cExchangeCase{"empty_name", VariableRequest("var", ""), ExpectedAnswer(false, -1.25f)},
        cExchangeCase{"last_of_two_wins", VariableRequest("var", "twice"), ExpectedAnswer(true, 4.0f)},
        cExchangeCase{"hidden_name_with_caret", VariableRequest("var", "t_2^"), ExpectedAnswer(true, 6.5f)},
        cExchangeCase{"hidden_name_without_caret", VariableRequest("var", "t_2"), ExpectedAnswer(false, -1.25f)},
        cExchangeCase{"name_of_64_without_nul", VariableRequest("var", kLongName), ExpectedAnswer(true, 7.75f)},
        cExchangeCase{"name_cut_at_its_nul", VariableRequest("var", std::string("gain\0junk", 9)),
                      ExpectedAnswer(true, 2.5f)},
        cExchangeCase{"command_cut_at_its_nul", VariableRequest(std::string("var\0junk", 8), "gain"),
                      ExpectedAnswer(true, 2.5f)},
        cExchangeCase{"short_message_of_12", cMessage(std::string("var\0\0\0\0\0abc\0", 12)),
                      ExpectedAnswer(false, -1.25f)},
        cExchangeCase{"short_message_names_gain", cMessage(std::string("var\0\0\0\0\0gain", 12)),
                      ExpectedAnswer(true, 2.5f)},
        cExchangeCase{"other_command", VariableRequest("get", "gain"), kNoReply},
        cExchangeCase{"command_longer_than_var", VariableRequest("vars", "gain"), kNoReply},
        cExchangeCase{"command_of_8_without_nul", VariableRequest("varvarva", "gain"), kNoReply},
        cExchangeCase{"command_in_upper_case", VariableRequest("VAR", "gain"), kNoReply},
        cExchangeCase{"message_of_73", VariableRequest("var", "gain") + '\0', kNoReply},
        cExchangeCase{"message_of_100", VariableRequest("var", "gain") + std::string(28, '\0'), kNoReply},
        cExchangeCase{"empty_message", cMessage(), kNoReply}),
    [](const ::testing::TestParamInfo<cExchangeCase>& info) { return std::string(info.param.label); });

TEST_F(PipeServerFixture, NothingLoadedAnswersNotFoundAndZero)
{
    StartServer();
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(false, 0.0f));
}

TEST_F(PipeServerFixture, ASilentClientIsDroppedAndTheNextOneServed)
{
    variables.Add("gain", 2.5f);
    StartServer(50ms);
    int silent = ConnectClient(dir.SocketPath());
    ASSERT_GE(silent, 0);
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(true, 2.5f));
    EXPECT_TRUE(ReceiveUntilClosed(silent).empty());
    close(silent);
}

TEST_F(PipeServerFixture, AClientThatNeverReadsDoesNotHoldTheServer)
{
    variables.Add("gain", 2.5f);
    StartServer();
    int deaf = ConnectClient(dir.SocketPath());
    ASSERT_GE(deaf, 0);
    cMessage request = VariableRequest("var", "gain");
    ASSERT_EQ(send(deaf, request.data(), request.size(), MSG_NOSIGNAL), 72);
    EXPECT_EQ(Query(dir.SocketPath(), request), ExpectedAnswer(true, 2.5f));
    // Its answer still waits for it.
    EXPECT_EQ(ReceiveUntilClosed(deaf, 2), ExpectedAnswer(true, 2.5f));
    close(deaf);
}

TEST_F(PipeServerFixture, SilentClientsDoNotHoldUpTheOthers)
{
    variables.Add("gain", 2.5f);
    // Without a bound of its own on each client, the query below would wait
    // for ever behind the silent ones.
    StartServer(std::chrono::hours(1));
    std::vector<int> silent;
    for (int i = 0; i < 5; ++i) {
        silent.push_back(ConnectClient(dir.SocketPath()));
        ASSERT_GE(silent.back(), 0);
    }
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(true, 2.5f));
    for (int client : silent) {
        close(client);
    }
}

TEST_F(PipeServerFixture, MoreSilentClientsThanServedAtOnceOnlyDelayTheNext)
{
    variables.Add("gain", 2.5f);
    StartServer(100ms);
    std::vector<int> silent;
    for (size_t i = 0; i < cPipeServer::kMaxClients + 5; ++i) {
        silent.push_back(ConnectClient(dir.SocketPath()));
        ASSERT_GE(silent.back(), 0);
    }
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(true, 2.5f));
    for (int client : silent) {
        EXPECT_TRUE(ReceiveUntilClosed(client).empty());
        close(client);
    }
}

TEST_F(PipeServerFixture, OneRequestIsAnsweredThenTheConnectionClosesAtOnce)
{
    variables.Add("gain", 2.5f);
    variables.Add("offset", -3.0f);
    // A server that waited for further requests would keep the connection
    // open for an hour, and the reads below would run into the client's
    // own time-out.
    StartServer(std::chrono::hours(1));
    int client = ConnectClient(dir.SocketPath());
    ASSERT_GE(client, 0);
    {
        // Two requests sent at once: only the first is answered. The lookup
        // waits for the lock held here, so the server cannot answer and
        // close before the second request is on its way.
        std::lock_guard<std::mutex> lock(gVariableLock);
        for (const char* name : {"gain", "offset"}) {
            cMessage request = VariableRequest("var", name);
            ASSERT_EQ(send(client, request.data(), request.size(), MSG_NOSIGNAL), 72);
        }
    }
    EXPECT_EQ(ReceiveUntilClosed(client), ExpectedAnswer(true, 2.5f));
    close(client);
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "offset")), ExpectedAnswer(true, -3.0f));
}

TEST_F(PipeServerFixture, ARequestThatCameInTimeIsAnsweredThoughTheServerGetsToItLate)
{
    variables.Add("gain", 2.5f);
    const auto clientWait = 500ms;
    // The first lookup holds the server until the test lets it go, as a
    // loader holding the variable lock would.
    std::atomic<int> lookups{0};
    std::atomic<bool> released{false};
    server = std::make_unique<cPipeServer>(
        dir.SocketPath(),
        [&](const std::string& name) {
            if (lookups++ == 0) {
                WaitUntil([&] { return released.load(); });
            }
            return variables.Lookup(name);
        },
        clientWait);
    int late = ConnectClient(dir.SocketPath());
    ASSERT_GE(late, 0);
    std::thread first([&] {
        EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(true, 2.5f));
    });
    // The server takes clients in the order they came, so the later one is
    // in when the first one's lookup holds it.
    EXPECT_TRUE(WaitUntil([&] { return lookups.load() == 1; })) << "the server never looked the first request up";
    const auto heldAt = std::chrono::steady_clock::now();
    cMessage request = VariableRequest("var", "gain");
    EXPECT_EQ(send(late, request.data(), request.size(), MSG_NOSIGNAL), 72);
    // The server goes on only when the later client's wait is over.
    std::this_thread::sleep_until(heldAt + clientWait + 50ms);
    released = true;
    EXPECT_EQ(ReceiveUntilClosed(late), ExpectedAnswer(true, 2.5f));
    close(late);
    first.join();
    server.reset();
}

TEST_F(PipeServerFixture, StopReturnsWhileAClientIsSilent)
{
    StartServer(std::chrono::hours(1));
    int silent = ConnectClient(dir.SocketPath());
    ASSERT_GE(silent, 0);
    server->Stop();
    EXPECT_FALSE(server->IsServing());
    // Closed by the server, or reset with the listen queue if Stop came
    // before the server took the client: either way no answer.
    char byte;
    EXPECT_LE(recv(silent, &byte, 1, 0), 0);
    close(silent);
}

TEST_F(PipeServerFixture, SocketFileIsPrivateWhateverTheUmask)
{
    mode_t previous = umask(0);
    StartServer();
    umask(previous);
    struct stat status;
    ASSERT_EQ(lstat(dir.SocketPath().c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(PipeServerFixture, StopRemovesTheSocketFileAndLaterStopsDoNothing)
{
    StartServer();
    server->Stop();
    EXPECT_NE(access(dir.SocketPath().c_str(), F_OK), 0);
    EXPECT_LT(ConnectClient(dir.SocketPath()), 0);
    server->Stop();
}

TEST_F(PipeServerFixture, StaleSocketFileIsReplaced)
{
    int old = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address = SocketAddress(dir.SocketPath());
    ASSERT_EQ(bind(old, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(old);
    ASSERT_EQ(access(dir.SocketPath().c_str(), F_OK), 0);

    variables.Add("gain", 2.5f);
    StartServer();
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(true, 2.5f));
}

TEST_F(PipeServerFixture, ASecondServerIsRefusedAndLeavesTheFirstAlone)
{
    variables.Add("gain", 2.5f);
    StartServer();
    testing::internal::CaptureStdout();
    auto second = std::make_unique<cPipeServer>(dir.SocketPath(), [](const std::string&) { return cPipeAnswer(); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CreatePipe failed\n");
    EXPECT_FALSE(second->IsServing());
    second.reset();
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(true, 2.5f));
}

TEST_F(PipeServerFixture, StoppingLeavesTheSocketFileOfALaterServer)
{
    StartServer();
    ASSERT_EQ(unlink(dir.SocketPath().c_str()), 0);
    cPipeServer later(dir.SocketPath(), [](const std::string&) { return cPipeAnswer{true, 9.0f}; });
    ASSERT_TRUE(later.IsServing());
    server->Stop();
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "x")), ExpectedAnswer(true, 9.0f));
}

// Places where no server can be created; what is there stays untouched.
struct cRefusedPlace {
    const char* label;
    std::string (*prepare)(const cSocketDir& dir); // returns the socket path
};

std::ostream& operator<<(std::ostream& out, const cRefusedPlace& place)
{
    return out << place.label;
}

class PipeRefusedPlaceTest : public ::testing::TestWithParam<cRefusedPlace> {
};

TEST_P(PipeRefusedPlaceTest, PrintsCreatePipeFailedAndServesNothing)
{
    cSocketDir dir;
    std::string path = GetParam().prepare(dir);
    struct stat before = {};
    bool existed = lstat(path.c_str(), &before) == 0;

    testing::internal::CaptureStdout();
    cPipeServer server(path, [](const std::string&) { return cPipeAnswer(); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CreatePipe failed\n");
    EXPECT_FALSE(server.IsServing());
    server.Stop();

    struct stat after = {};
    EXPECT_EQ(lstat(path.c_str(), &after) == 0, existed);
    if (existed) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, PipeRefusedPlaceTest,
    ::testing::Values(
        cRefusedPlace{"regular_file",
                      [](const cSocketDir& dir) {
                          std::ofstream(dir.SocketPath()) << "keep me";
                          return dir.SocketPath();
                      }},
        cRefusedPlace{"folder", [](const cSocketDir& dir) {
                          mkdir(dir.SocketPath().c_str(), 0700);
                          return dir.SocketPath();
                      }},
        cRefusedPlace{"missing_folder", [](const cSocketDir& dir) { return dir.Path() + "/absent/OLVEN_PIPE"; }},
        cRefusedPlace{"path_too_long_for_a_socket",
                      [](const cSocketDir& dir) { return dir.Path() + "/" + std::string(120, 'p'); }},
        cRefusedPlace{"empty_path", [](const cSocketDir&) { return std::string(); }}),
    [](const ::testing::TestParamInfo<cRefusedPlace>& info) { return std::string(info.param.label); });

// The loader rebuilds the list under gVariableLock while clients ask; every
// answer must come from one whole list, never from freed records.
TEST_F(PipeServerFixture, ListRebuiltUnderTheLockWhileClientsAsk)
{
    const int kNames = 16;
    auto rebuild = [this, kNames](int generation) {
        std::lock_guard<std::mutex> lock(gVariableLock);
        // The records are freed while the list still points at them, and
        // stay so for a while: a server reading without the lock would meet
        // them freed.
        for (cVariable* variable : variables.pVariables) {
            delete variable;
        }
        for (int i = 0; i < 100; ++i) {
            std::this_thread::yield();
        }
        std::fill(variables.pVariables.begin(), variables.pVariables.end(), nullptr);
        variables.Clear();
        for (int i = 0; i < kNames; ++i) {
            variables.Add("v" + std::to_string(i), static_cast<float>(generation));
        }
    };
    rebuild(0);
    StartServer();

    std::atomic<bool> done{false};
    std::atomic<int> answers{0};
    std::thread loader([&] {
        int generation = 0;
        do {
            const int answersBefore = answers.load();
            rebuild(++generation);
            {
                // An unload between two loads: no variables at all.
                std::lock_guard<std::mutex> lock(gVariableLock);
                variables.Clear();
            }
            rebuild(generation);
            // A loader that took the lock back at once, again and again,
            // would starve the server's lookups of it; a real load comes
            // once in a while. The next rebuild waits for an answer, while
            // the other client's request is on its way.
            WaitUntil([&] { return done.load() || answers.load() != answersBefore; });
        } while (!done);
    });

    auto ask = [&](int client) {
        for (int i = 0; i < 100; ++i) {
            std::string name = "v" + std::to_string((client + i) % kNames);
            std::vector<cMessage> answer = Query(dir.SocketPath(), VariableRequest("var", name));
            ++answers;
            ASSERT_EQ(answer.size(), 2u);
            float value;
            std::memcpy(&value, answer[1].data(), 4);
            if (answer[0][0] == 1) {
                EXPECT_EQ(value, std::floor(value));
                EXPECT_GE(value, 0.0f);
            } else {
                EXPECT_EQ(answer, ExpectedAnswer(false, 0.0f));
            }
        }
    };
    std::thread first(ask, 0);
    std::thread second(ask, 7);
    first.join();
    second.join();
    done = true;
    loader.join();
}

TEST(PipePathTest, RuntimeFolderOrPerUserFileInTmp)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string savedValue = saved != nullptr ? saved : "";

    setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    EXPECT_EQ(DefaultPipePath(), "/run/user/77/OLVEN_PIPE");
    std::string perUser = "/tmp/OLVEN_PIPE-" + std::to_string(getuid());
    setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(DefaultPipePath(), perUser);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(DefaultPipePath(), perUser);

    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    }
}

TEST(PipeStartTest, TheProgramsServerStartsOnceInTheRuntimeFolder)
{
    cSocketDir dir;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    cVariableList variables;
    variables.Add("gain", 2.5f);
    cPipeServer* server = StartPipeServer([&](const std::string& name) { return variables.Lookup(name); });
    cPipeServer* again = StartPipeServer([](const std::string&) { return cPipeAnswer{true, 9.0f}; });
    EXPECT_EQ(again, server);
    EXPECT_EQ(server->Path(), dir.SocketPath());
    EXPECT_EQ(Query(dir.SocketPath(), VariableRequest("var", "gain")), ExpectedAnswer(true, 2.5f));
    server->Stop();

    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

} // namespace
