// Helpers for the pipe server's tests: a private folder for the socket, a
// client that speaks the wire format byte by byte, and a variable list that
// the tests fill.
#ifndef OLVEN_TESTS_PIPE_PIPETESTSUPPORT_H
#define OLVEN_TESTS_PIPE_PIPETESTSUPPORT_H

#include "PipeProtocol.h"

#include <cstdint>
#include <string>
#include <sys/un.h>
#include <vector>

class cVariable;

using cMessage = std::string;

// A folder under /tmp (short enough for a socket path), removed with its
// contents when the object goes.
class cSocketDir {
public:
    cSocketDir();
    ~cSocketDir();
    const std::string& Path() const { return sPath; }
    std::string SocketPath() const { return sPath + "/OLVEN_PIPE"; }

private:
    std::string sPath;
};

// A request message: the command and name fields padded with NULs to their
// 8 and 64 bytes; the texts are cut at those sizes, so a 64-byte name has no
// NUL.
cMessage VariableRequest(const std::string& command, const std::string& name);

// The two messages the server sends for an answer, written out byte by byte.
std::vector<cMessage> ExpectedAnswer(bool found, float value);

sockaddr_un SocketAddress(const std::string& socketPath);

// Connects to the socket; -1 when nothing answers there.
int ConnectClient(const std::string& socketPath);

// Sends one message and collects its answer: the two messages of a reply,
// or what came before the server closed the connection.
std::vector<cMessage> Exchange(int client, const cMessage& message);
// The same on a connection of its own, closed afterwards.
std::vector<cMessage> Query(const std::string& socketPath, const cMessage& message);
// Every message until the server closes the connection, or until `most`
// messages have come.
std::vector<cMessage> ReceiveUntilClosed(int client, size_t most = SIZE_MAX);

// A variable list as the loader leaves it: room for more pointers than
// variables, owned here.
class cVariableList {
public:
    ~cVariableList();
    void Add(const std::string& name, float value);
    void Clear();
    cPipeAnswer Lookup(const std::string& name) const;

    std::vector<cVariable*> pVariables;
    int32_t nVariables = 0;
};

#endif
