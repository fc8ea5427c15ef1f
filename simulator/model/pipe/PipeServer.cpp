#include "PipeServer.h"

#include "VariableLock.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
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

// After a failed accept or poll that says the process is out of
// descriptors or memory, the server pauses this long instead of spinning.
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

// Closing a socket that still holds unread messages resets the connection,
// and the client would lose the answer queued for it: whatever it sent
// beyond its one request is read and dropped first. The messages are bounded
// by the socket's buffer; a client that keeps sending loses only its own
// answer.
void CloseAnswered(int client)
{
    const int kMostDropped = 1024;
    char dropped[1];
    for (int i = 0; i < kMostDropped && recv(client, dropped, sizeof dropped, MSG_DONTWAIT | MSG_TRUNC) > 0; ++i) {
    }
    close(client);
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

bool cPipeServer::IsStopRequestedWithin(int timeoutMs) const
{
    pollfd stop = {nStopEvent, POLLIN, 0};
    return poll(&stop, 1, timeoutMs) > 0;
}

void cPipeServer::PipeServerThread()
{
    std::vector<cConnection> connections;
    std::vector<pollfd> waits;
    for (;;) {
        // The nearest deadline bounds this round's wait; one that has
        // passed already makes the poll only look.
        const cClock::time_point now = cClock::now();
        int timeoutMs = -1;
        for (const cConnection& connection : connections) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(connection.deadline - now).count();
            left = std::max<decltype(left)>(left, 0);
            timeoutMs = timeoutMs < 0 ? static_cast<int>(left) : std::min(timeoutMs, static_cast<int>(left));
        }
        waits.clear();
        waits.push_back({nStopEvent, POLLIN, 0});
        // A full house leaves new clients in the listen queue (poll skips a
        // negative descriptor).
        waits.push_back({connections.size() < kMaxClients ? nListenSocket : -1, POLLIN, 0});
        for (const cConnection& connection : connections) {
            waits.push_back({connection.fd, POLLIN, 0});
        }
        int ready = poll(waits.data(), waits.size(), timeoutMs);
        if (ready < 0) {
            if (errno != EINTR && IsStopRequestedWithin(kAcceptBackOffMs)) {
                break;
            }
            continue;
        }
        if (waits[0].revents != 0) {
            break;
        }
        for (size_t i = connections.size(); i-- > 0;) {
            if (waits[i + 2].revents == 0) {
                continue;
            }
            // One request per connection: once it is answered (or fails)
            // the connection ends, so a client that reads until the close
            // has its answer at once.
            if (ServeRequest(connections[i].fd)) {
                CloseAnswered(connections[i].fd);
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Connections silent until their deadline go: the poll, which came
        // after `now`, found nothing on them. A request that came in time
        // was served above, however late the server got to it, held up by
        // the variable lock or by the scheduler.
        for (size_t i = connections.size(); i-- > 0;) {
            if (connections[i].deadline <= now) {
                close(connections[i].fd);
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (waits[1].revents != 0) {
            AcceptClients(connections);
        }
    }
    for (const cConnection& connection : connections) {
        close(connection.fd);
    }
}

void cPipeServer::AcceptClients(std::vector<cConnection>& connections)
{
    while (connections.size() < kMaxClients) {
        int client = accept4(nListenSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (!IsTransientAcceptError(errno)) {
                // Out of descriptors or memory: pause instead of spinning;
                // a Stop meanwhile is seen by the next poll.
                IsStopRequestedWithin(kAcceptBackOffMs);
            }
            return;
        }
        connections.push_back({client, cClock::now() + clientWait});
    }
}

bool cPipeServer::ServeRequest(int client)
{
    cPipeRequest request;
    std::memset(&request, 0, sizeof request);
    // MSG_TRUNC reports a longer message's full length, which fails the read.
    ssize_t got = recv(client, &request, sizeof request, MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0) {
        return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
    // Zero is the client's close (or an empty message, a failed read too).
    if (got == 0 || static_cast<size_t>(got) > sizeof request || !IsVariableRequest(request)) {
        return true;
    }
    std::string name = RequestedName(request);
    cPipeAnswer answer;
    {
        std::lock_guard<std::mutex> lock(gVariableLock);
        answer = lookup(name);
    }
    cPipeReply reply;
    reply.found = answer.bFound ? 1 : 0;
    // The answer goes into the client's queue without waiting: a client
    // that went away or does not read never holds the server. Messages
    // queued before the close still reach the client.
    if (send(client, &reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof reply)) {
        send(client, &answer.value, kPipeValueSize, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    return true;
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
