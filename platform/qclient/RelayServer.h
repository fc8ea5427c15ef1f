// qnet-relay's server: accepts QClient connections, registers each client
// under the name it says Hello with, and forwards every packet to the client
// it names. One thread, one poll() loop, non-blocking sockets throughout.
//
// A client that breaks the framing, or whose undelivered output grows past
// the bound, is dropped alone; the others carry on.
#ifndef OLVEN_QCLIENT_RELAYSERVER_H
#define OLVEN_QCLIENT_RELAYSERVER_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "QnetWire.h"

namespace qnet {

struct RelayConfig {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 7077;
  // Undelivered bytes a client may have waiting before it is dropped.
  std::size_t maxQueuedBytes = 64u * 1024u * 1024u;
  std::size_t maxClients = 256;
  // A connection that has not said Hello by then is dropped.
  int helloTimeoutMs = 10000;
};

class RelayServer {
 public:
  explicit RelayServer(RelayConfig config);
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;
  ~RelayServer();

  // Binds and listens; false with error set on failure.
  bool Start(std::string& error);
  std::uint16_t Port() const { return port_; }
  // Serves until Stop is called.
  void Run();
  // Safe from another thread and from a signal handler.
  void Stop();

 private:
  struct Client {
    int fd = -1;
    std::string name;  // empty until Hello
    MessageReader reader;
    OutputQueue output;
    std::chrono::steady_clock::time_point acceptedAt;
    bool dropped = false;
  };
  using ClientList = std::list<Client>;

  void AcceptAll();
  void ServeReadable(Client& client);
  void Handle(Client& client, Message& message);
  void Register(Client& client, const std::string& name);
  void Deliver(Client& target, MessageType type, const std::string& from, const Message& message);
  void Drop(Client& client);
  void RemoveDropped();
  void DropSilentNewcomers();

  RelayConfig config_;
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  ClientList clients_;
  std::map<std::string, Client*> byName_;
};

}  // namespace qnet

#endif
