// The simulator's variable server on any message: a server runs on a socket
// in a private folder over a few variables, a client sends the input as one
// message, and the server must answer exactly the well-formed "var"
// requests (16-byte header, then the 4-byte value) and close every
// connection within seconds.
#include "FuzzSockets.h"
#include "FuzzTempDir.h"
#include "PipeServer.h"
#include "Variable.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kServerAnswerMs = 20000;

struct cVariables {
    std::vector<std::unique_ptr<cVariable>> owned;
    std::vector<cVariable*> list;

    cVariables()
    {
        for (const char* name : {"x", "speed", "a b", "speed"}) {
            owned.push_back(std::make_unique<cVariable>());
            owned.back()->SetName(name);
            owned.back()->value = static_cast<float>(owned.size());
            list.push_back(owned.back().get());
        }
    }
};

cPipeServer& Server()
{
    static cVariables* variables = new cVariables;
    static cPipeServer* server = new cPipeServer(
        FuzzTempDir() + "pipe", [](const std::string& name) {
            return LookupVariable(variables->list, static_cast<int32_t>(variables->list.size()), name);
        });
    if (!server->IsServing()) std::abort();
    return *server;
}

int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0) std::abort();
    ConnectOrAbort(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, "the pipe server");
    return fd;
}

// The sizes of the messages the server sends until it closes the
// connection; aborts when it does not close it in time.
std::vector<ssize_t> Replies(int fd)
{
    std::vector<ssize_t> sizes;
    char buffer[256];
    for (;;) {
        if (!WaitReadable(fd, kServerAnswerMs)) {
            std::fprintf(stderr, "the pipe server kept the connection open\n");
            std::abort();
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return sizes;
        sizes.push_back(got);
    }
}

bool IsWellFormedRequest(const uint8_t* data, size_t size)
{
    if (size == 0 || size > sizeof(cPipeRequest)) return false;
    cPipeRequest request;
    std::memset(&request, 0, sizeof request);
    std::memcpy(&request, data, size);
    return IsVariableRequest(request);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = Connect(Server().Path());
    while (size > 0 && send(fd, data, size, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    shutdown(fd, SHUT_WR);
    const std::vector<ssize_t> replies = Replies(fd);
    close(fd);
    const std::vector<ssize_t> expected =
        IsWellFormedRequest(data, size) ? std::vector<ssize_t>{sizeof(cPipeReply), kPipeValueSize}
                                        : std::vector<ssize_t>{};
    if (replies != expected) {
        std::fprintf(stderr, "the pipe server sent %zu messages, %zu expected\n", replies.size(), expected.size());
        std::abort();
    }
    return 0;
}
