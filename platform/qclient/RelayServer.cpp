#include "RelayServer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "QnetSocket.h"

namespace qnet {

namespace {

// Bytes read from one client per round, so that one fast sender cannot
// starve the others.
constexpr std::size_t kReadBudgetPerRound = 1024u * 1024u;
// The loop wakes at least this often to expire silent newcomers.
constexpr int kHousekeepingIntervalMs = 500;

}  // namespace

RelayServer::RelayServer(RelayConfig config) : config_(std::move(config)) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
  }
}

RelayServer::~RelayServer() {
  for (Client& client : clients_) CloseSocket(client.fd);
  CloseSocket(listenFd_);
  CloseSocket(wakeRead_);
  CloseSocket(wakeWrite_);
}

bool RelayServer::Start(std::string& error) {
  if (wakeRead_ < 0) {
    error = "cannot create the wake-up pipe";
    return false;
  }
  listenFd_ = ListenOn(config_.bindAddress, config_.port, port_, error);
  return listenFd_ >= 0;
}

void RelayServer::Stop() {
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing else can go wrong here.
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_, &byte, 1);
}

void RelayServer::Run() {
  std::vector<pollfd> fds;
  std::vector<Client*> owners;
  for (;;) {
    fds.assign({pollfd{wakeRead_, POLLIN, 0}, pollfd{listenFd_, POLLIN, 0}});
    owners.clear();
    for (Client& client : clients_) {
      const short events = client.output.Pending() > 0 ? POLLIN | POLLOUT : POLLIN;
      fds.push_back(pollfd{client.fd, events, 0});
      owners.push_back(&client);
    }
    if (PollFor(fds.data(), fds.size(), kHousekeepingIntervalMs) < 0) return;
    if (fds[0].revents != 0) return;
    if ((fds[1].revents & POLLIN) != 0) AcceptAll();
    for (std::size_t i = 0; i < owners.size(); ++i) {
      Client& client = *owners[i];
      const short ready = fds[i + 2].revents;
      if (!client.dropped && (ready & (POLLIN | POLLHUP | POLLERR)) != 0) ServeReadable(client);
      if (!client.dropped && (ready & POLLOUT) != 0 && !client.output.Flush(client.fd)) Drop(client);
    }
    DropSilentNewcomers();
    RemoveDropped();
  }
}

void RelayServer::AcceptAll() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN, or out of descriptors until a client leaves
    }
    if (clients_.size() >= config_.maxClients) {
      CloseSocket(fd);
      continue;
    }
    Client& client = clients_.emplace_back();
    client.fd = fd;
    client.acceptedAt = std::chrono::steady_clock::now();
  }
}

void RelayServer::ServeReadable(Client& client) {
  const ReadStatus status = ReadAvailable(client.fd, client.reader, kReadBudgetPerRound);
  Message message;
  while (!client.dropped) {
    const MessageReader::Result result = client.reader.Next(message);
    if (result == MessageReader::Result::NeedMore) break;
    if (result == MessageReader::Result::Malformed) {
      Drop(client);
      return;
    }
    Handle(client, message);
  }
  if (status == ReadStatus::Closed) Drop(client);
}

void RelayServer::Handle(Client& client, Message& message) {
  if (client.name.empty()) {
    if (message.type == MessageType::Hello)
      Register(client, message.name);
    else
      Drop(client);
    return;
  }
  if ((message.type != MessageType::Data && message.type != MessageType::Request) ||
      !IsValidName(message.name)) {
    Drop(client);
    return;
  }
  const auto target = byName_.find(message.name);
  if (target == byName_.end()) return;  // no such client: the packet is lost, as on a network
  Deliver(*target->second, message.type, client.name, message);
}

void RelayServer::Register(Client& client, const std::string& name) {
  const bool accepted = IsValidName(name) && byName_.count(name) == 0;
  AppendMessage(client.output.Tail(), accepted ? MessageType::Welcome : MessageType::Refused, "",
                nullptr, 0);
  if (!client.output.Flush(client.fd) || !accepted) {
    Drop(client);
    return;
  }
  client.name = name;
  byName_[name] = &client;
}

void RelayServer::Deliver(Client& target, MessageType type, const std::string& from,
                          const Message& message) {
  const bool withPayload = type == MessageType::Data;
  AppendMessage(target.output.Tail(), type, from, message.payload.data(),
                withPayload ? message.payload.size() : 0);
  if (target.output.Pending() > config_.maxQueuedBytes || !target.output.Flush(target.fd)) Drop(target);
}

void RelayServer::Drop(Client& client) {
  if (client.dropped) return;
  client.dropped = true;
  CloseSocket(client.fd);
  const auto named = byName_.find(client.name);
  if (named != byName_.end() && named->second == &client) byName_.erase(named);
}

void RelayServer::DropSilentNewcomers() {
  const auto now = std::chrono::steady_clock::now();
  const auto limit = std::chrono::milliseconds(config_.helloTimeoutMs);
  for (Client& client : clients_)
    if (client.name.empty() && now - client.acceptedAt > limit) Drop(client);
}

void RelayServer::RemoveDropped() {
  clients_.remove_if([](const Client& client) { return client.dropped; });
}

}  // namespace qnet
