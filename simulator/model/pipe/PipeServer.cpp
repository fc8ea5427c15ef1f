#include "PipeServer.h"

#include "VariableLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

const char kCreateFailed[] = "CreatePipe failed\n";

// After a failed accept that says the process is out of descriptors or
// memory, the server pauses this long instead of spinning.
const int kAcceptBackOffMs = 100;

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A socket file at the path that refuses connections is left over from a
// simulator that ended without removing it, and is removed. Anything else
// there - a live server, a full listen queue, a file that is no socket -
// stays, and the caller gives up.
bool RemoveStaleSocket(const std::string& path, const sockaddr_un& address)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return false;
    }
    int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) {
        return false;
    }
    bool refused = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                   errno == ECONNREFUSED;
    close(probe);
    return refused && unlink(path.c_str()) == 0;
}

bool IsTransientAcceptError(int error)
{
    return error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM;
}

} // namespace

cPipeServer::cPipeServer(std::string socketPath, cVariableLookup lookupVariable,
                         std::chrono::milliseconds clientWaitLimit)
    : sPath(std::move(socketPath)), lookup(std::move(lookupVariable)), clientWait(clientWaitLimit)
{
    if (!CreateSocket()) {
        std::fputs(kCreateFailed, stdout);
        std::fflush(stdout);
        return;
    }
    hThread = std::thread(&cPipeServer::PipeServerThread, this);
}

cPipeServer::~cPipeServer()
{
    Stop();
}

bool cPipeServer::CreateSocket()
{
    sockaddr_un address;
    nStopEvent = eventfd(0, EFD_CLOEXEC);
    if (nStopEvent < 0 || !MakeAddress(sPath, address)) {
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const sockaddr* bound = reinterpret_cast<const sockaddr*>(&address);
    bool bBound = bind(fd, bound, sizeof address) == 0 ||
                  (errno == EADDRINUSE && RemoveStaleSocket(sPath, address) && bind(fd, bound, sizeof address) == 0);
    if (!bBound) {
        close(fd);
        return false;
    }
    // Nobody can connect before listen(), so the file is private before the
    // first client can reach it, whatever the umask allowed at bind().
    struct stat status;
    if (chmod(sPath.c_str(), S_IRUSR | S_IWUSR) != 0 || lstat(sPath.c_str(), &status) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        unlink(sPath.c_str());
        close(fd);
        return false;
    }
    nSocketDevice = status.st_dev;
    nSocketInode = status.st_ino;
    nListenSocket = fd;
    return true;
}

void cPipeServer::Stop()
{
    if (hThread.joinable()) {
        // One increment cannot overflow the counter, so the write succeeds.
        eventfd_write(nStopEvent, 1);
        hThread.join();
    }
    if (nListenSocket >= 0) {
        close(nListenSocket);
        nListenSocket = -1;
        // Another simulator may have replaced a file this one lost; only our
        // own socket file is removed.
        struct stat status;
        if (lstat(sPath.c_str(), &status) == 0 && status.st_dev == nSocketDevice &&
            status.st_ino == nSocketInode) {
            unlink(sPath.c_str());
        }
    }
    if (nStopEvent >= 0) {
        close(nStopEvent);
        nStopEvent = -1;
    }
}

bool cPipeServer::WaitReadable(int fd, int timeoutMs) const
{
    pollfd waits[2] = {{fd, POLLIN, 0}, {nStopEvent, POLLIN, 0}};
    int ready;
    do {
        ready = poll(waits, 2, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && waits[1].revents == 0 && waits[0].revents != 0;
}

bool cPipeServer::IsStopRequestedWithin(int timeoutMs) const
{
    pollfd stop = {nStopEvent, POLLIN, 0};
    return poll(&stop, 1, timeoutMs) > 0;
}

void cPipeServer::PipeServerThread()
{
    for (;;) {
        if (!WaitReadable(nListenSocket, -1)) {
            return;
        }
        int client = accept4(nListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (!IsTransientAcceptError(errno) && IsStopRequestedWithin(kAcceptBackOffMs)) {
                return;
            }
            continue;
        }
        ServeClient(client);
        close(client);
    }
}

void cPipeServer::ServeClient(int client)
{
    if (!WaitReadable(client, static_cast<int>(clientWait.count()))) {
        return;
    }
    cPipeRequest request;
    std::memset(&request, 0, sizeof request);
    // MSG_TRUNC reports a longer message's full length, which fails the read.
    ssize_t got = recv(client, &request, sizeof request, MSG_TRUNC | MSG_DONTWAIT);
    if (got <= 0 || static_cast<size_t>(got) > sizeof request || !IsVariableRequest(request)) {
        return;
    }
    std::string name = RequestedName(request);
    cPipeAnswer answer;
    {
        std::lock_guard<std::mutex> lock(gVariableLock);
        answer = lookup(name);
    }
    cPipeReply reply;
    reply.found = answer.bFound ? 1 : 0;
    // A client that went away misses its answer; nothing else depends on it.
    send(client, &reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
    send(client, &answer.value, kPipeValueSize, MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string DefaultPipePath()
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && runtimeDir[0] != '\0') {
        return std::string(runtimeDir) + "/OLVEN_PIPE";
    }
    return "/tmp/OLVEN_PIPE-" + std::to_string(getuid());
}

cPipeServer* StartPipeServer(cVariableLookup lookup)
{
    static std::mutex startLock;
    static std::unique_ptr<cPipeServer> server;
    std::lock_guard<std::mutex> lock(startLock);
    if (!server) {
        server = std::make_unique<cPipeServer>(DefaultPipePath(), std::move(lookup));
    }
    return server.get();
}
