// cPipeServer - answers other programs' questions for a variable's value.
//
// The pipe is a Unix domain socket of type SOCK_SEQPACKET, so each request,
// reply and value is one message. One thread serves every connected client
// side by side, polling them together: a connection carries one request,
// which is answered (see PipeProtocol.h) as soon as it arrives, and then the
// server closes the connection. A connection also ends when the client
// closes it, sends something that is no variable request, or stays silent
// for the client wait; so a silent client costs only its own connection,
// never the others' answers. The lookup runs with gVariableLock held, so it
// never sees a variable list that the loader or unloader is rebuilding.
//
// The socket file has mode 0600, so that only the same user can connect. A
// socket file that nothing listens on is left over from an earlier run and
// is replaced; one that a live server answers belongs to another simulator,
// and then this one prints "CreatePipe failed" and runs on without a server.
#ifndef OLVEN_SIMULATOR_PIPESERVER_H
#define OLVEN_SIMULATOR_PIPESERVER_H

#include "PipeProtocol.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class cPipeServer {
public:
    // How long a connection may stay silent before its request; the server
    // closes it then.
    static constexpr std::chrono::milliseconds kClientWait{3000};
    // Connections served at once; later clients wait in the listen queue
    // until one of these ends.
    static constexpr size_t kMaxClients = 64;

    // Creates the socket at socketPath and starts serving. When the socket
    // cannot be created, prints "CreatePipe failed" and serves nothing.
    cPipeServer(std::string socketPath, cVariableLookup lookup,
                std::chrono::milliseconds clientWait = kClientWait);
    // Stops serving and removes the socket file.
    ~cPipeServer();

    cPipeServer(const cPipeServer&) = delete;
    cPipeServer& operator=(const cPipeServer&) = delete;

    // Ends the thread, closes the socket and removes its file; the server
    // answers nobody afterwards. Calling it again does nothing.
    void Stop();

    bool IsServing() const { return hThread.joinable(); }
    const std::string& Path() const { return sPath; }

private:
    using cClock = std::chrono::steady_clock;
    struct cConnection {
        int fd;
        cClock::time_point deadline; // closed when silent until then
    };

    bool CreateSocket();
    void PipeServerThread();
    // Takes the waiting clients in, up to kMaxClients connections.
    void AcceptClients(std::vector<cConnection>& connections);
    // Answers the request waiting on the connection. True when the
    // connection is done with: answered, closed by the client, a failed
    // read or no variable request; false when nothing has arrived yet.
    bool ServeRequest(int client);
    bool IsStopRequestedWithin(int timeoutMs) const;

    std::string sPath;
    cVariableLookup lookup;
    std::chrono::milliseconds clientWait;
    int nListenSocket = -1;
    int nStopEvent = -1;
    // Identifies the socket file this server created, so that Stop removes
    // only that file.
    dev_t nSocketDevice = 0;
    ino_t nSocketInode = 0;
    std::thread hThread;
};

// The socket path: $XDG_RUNTIME_DIR/OLVEN_PIPE, or /tmp/OLVEN_PIPE-<uid> when
// that variable is unset or empty.
std::string DefaultPipePath();

// Starts the simulator's one server at DefaultPipePath() on the first call
// and returns it on every call; it serves until the process ends.
cPipeServer* StartPipeServer(cVariableLookup lookup);

#endif
