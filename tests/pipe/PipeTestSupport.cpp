/*
 * Gives the pipe server's tests a temporary socket folder and a client that sends raw request
 * bytes over a Unix seqpacket socket and collects the replies. Query opens a connection, Exchange
 * sends one message and reads back at most two, and then Query closes the socket.
 * ReceiveUntilClosed stops when the server closes the connection, when a receive fails, or when it
 * reaches its count. cVariableList owns heap-allocated variables in a pointer table and passes
 * that table and its count to LookupVariable.
 */
#include "PipeTestSupport.h"

#include "Variable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

cSocketDir::cSocketDir()
{
    char pattern[] = "/tmp/olven-pipe-XXXXXX";
    // mkdtemp rewrites the six X characters in place, so afterwards pattern holds the name of the
    // folder it created. If it fails, the test is only marked failed and the constructor carries
    // on.
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    }
    sPath = pattern;
}

cSocketDir::~cSocketDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(sPath, ignored);
}

cMessage VariableRequest(const std::string& command, const std::string& name)
{
    // Bytes 0–7 hold the command and bytes 8–71 hold the name, and the zero fill supplies the NUL
    // padding. Each replace swaps exactly as many bytes as it inserts, so the size stays 72. For
    // example, the command "get" fills bytes 0–2 and leaves bytes 3–7 as NULs.
    cMessage message(72, '\0');
    message.replace(0, std::min<size_t>(command.size(), 8), command, 0, 8);
    message.replace(8, std::min<size_t>(name.size(), 64), name, 0, 64);
    return message;
}

std::vector<cMessage> ExpectedAnswer(bool found, float value)
{
    cMessage header(16, '\0');
    header[0] = found ? 1 : 0;
    header[4] = 4;
    cMessage valueBytes(4, '\0');
    // The value is sent as the float's four raw bytes, in host byte order.
    std::memcpy(&valueBytes[0], &value, 4);
    return {header, valueBytes};
}

sockaddr_un SocketAddress(const std::string& socketPath)
{
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // At most sizeof sun_path − 1 bytes are copied, so the zeroed last byte keeps the path
    // terminated and a longer path is cut short.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    return address;
}

int ConnectClient(const std::string& socketPath)
{
    // SOCK_SEQPACKET keeps message boundaries, so each recv returns one whole server message.
    int client = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address = SocketAddress(socketPath);
    if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        return -1;
    }
    // A server that never answers fails the test instead of hanging it.
    timeval limit = {20, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return client;
}

std::vector<cMessage> ReceiveUntilClosed(int client, size_t most)
{
    std::vector<cMessage> messages;
    char buffer[256];
    while (messages.size() < most) {
        // With MSG_TRUNC, recv reports the message's full length even when it is longer than the
        // buffer. That is why the copy below is clamped: a message over 256 bytes keeps only its
        // first 256.
        ssize_t got = recv(client, buffer, sizeof buffer, MSG_TRUNC);
        // A return of zero means the server closed the connection, which ends the collection
        // before most is reached.
        if (got == 0) {
            return messages;
        }
        if (got < 0) {
            ADD_FAILURE() << "the server neither answered nor closed: " << std::strerror(errno);
            return messages;
        }
        messages.emplace_back(buffer, std::min<size_t>(got, sizeof buffer));
    }
    return messages;
}

std::vector<cMessage> Exchange(int client, const cMessage& message)
{
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the test process. A failed send is only recorded, and the receive below still
    // runs.
    if (send(client, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) {
        ADD_FAILURE() << "send: " << std::strerror(errno);
    }
    // An answer is two messages, so a full reply ends the read without waiting for the server to
    // close.
    return ReceiveUntilClosed(client, 2);
}

std::vector<cMessage> Query(const std::string& socketPath, const cMessage& message)
{
    int client = ConnectClient(socketPath);
    if (client < 0) {
        ADD_FAILURE() << "no server at " << socketPath;
        return {};
    }
    std::vector<cMessage> messages = Exchange(client, message);
    close(client);
    return messages;
}

cVariableList::~cVariableList()
{
    Clear();
}

void cVariableList::Add(const std::string& name, float value)
{
    if (pVariables.empty()) {
        // The table is sized to 4096 null slots on the first Add, and later Adds fill it at
        // nVariables without growing it. The slots after nVariables therefore stay null.
        pVariables.assign(4096, nullptr);
    }
    cVariable* variable = new cVariable();
    variable->SetName(name);
    variable->value = value;
    pVariables[nVariables++] = variable;
}

void cVariableList::Clear()
{
    for (cVariable* variable : pVariables) {
        delete variable;
    }
    // Frees the list itself too, as the unloader does.
    std::vector<cVariable*>().swap(pVariables);
    nVariables = 0;
}

cPipeAnswer cVariableList::Lookup(const std::string& name) const
{
    return LookupVariable(pVariables, nVariables, name);
}
