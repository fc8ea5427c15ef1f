#include "RelayServer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "OutgoingMessage.h"
#include "QnetSocket.h"

namespace qnet {

namespace {

// Bytes read from one client's socket per round, so that one fast sender
// cannot starve the others.
constexpr std::size_t kReadBudgetPerRound = 1024u * 1024u;
// The loop wakes at least this often to let silent clients go.
constexpr int kHousekeepingIntervalMs = 500;
// The most bytes a wake-up waits for, and so the largest piece passed on at
// once: a sender's whole piece.
constexpr std::size_t kLongestPieceWait = OutgoingMessage::kPieceSize;
// A piece is announced once a round may read all it waited for; a wait for
// more would wake the relay round after round for nothing.
static_assert(kLongestPieceWait <= kReadBudgetPerRound);

// Where the payload of a packet for nobody goes.
std::uint8_t gDiscarded[64 * 1024];

// The header of a piece to a receiver: the bytes announced are bytes the
// relay holds, so that a packet given up leaves its receiver nothing that
// was never sent.
struct PieceHeader {
  explicit PieceHeader(std::size_t size) { EncodeHeader(bytes, MessageType::DataPiece, "", size); }
  std::uint8_t bytes[kFixedHeaderSize];
};

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

int OpenSpareDescriptor() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Splicing into a socket whose peer has gone raises SIGPIPE, and splice has
// no flag against it. While the relay serves, its thread keeps the signal
// blocked, so that a broken connection costs only that client even in a
// program that has not ignored the signal; one left pending is taken back.
class PipeSignalBlock {
 public:
  PipeSignalBlock() {
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
  }
  ~PipeSignalBlock() {
    const timespec now{0, 0};
    while (sigtimedwait(&pipeSignal_, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalBlock(const PipeSignalBlock&) = delete;
  PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

 private:
  sigset_t pipeSignal_;
  sigset_t previous_;
};

}  // namespace

RelayServer::RelayServer(RelayConfig config)
    : config_(std::move(config)) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
  }
  spareFd_ = OpenSpareDescriptor();
}

RelayServer::~RelayServer() {
  for (Client& client : clients_) CloseSocket(client.fd);
  CloseSocket(listenFd_);
  CloseSocket(spareFd_);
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
  const PipeSignalBlock pipeSignalBlock;
  const int housekeeping =
      std::max(10, std::min({kHousekeepingIntervalMs, config_.keepAliveMs / 4, config_.helloTimeoutMs / 4}));
  std::vector<pollfd> fds;
  std::vector<Client*> owners;
  for (;;) {
    fds.assign({pollfd{wakeRead_, POLLIN, 0}, pollfd{listenFd_, POLLIN, 0}});
    owners.clear();
    for (Client& client : clients_) {
      // A client that hung up while held back has nothing left to watch: it
      // is read on as its receiver drains, below.
      if (client.hungUp && client.heldBack) continue;
      // A client held back is not read, but its hanging up is still
      // noticed: a half-closed connection reports no POLLHUP.
      short events = POLLRDHUP;
      if (!client.heldBack) events |= POLLIN;
      if (client.output.Pending() > 0) events |= POLLOUT;
      fds.push_back(pollfd{client.fd, events, 0});
      owners.push_back(&client);
    }
    if (PollFor(fds.data(), fds.size(), housekeeping) < 0) return;
    if (fds[0].revents != 0) return;
    if ((fds[1].revents & POLLIN) != 0) AcceptAll();
    for (std::size_t i = 0; i < owners.size(); ++i) {
      Client& client = *owners[i];
      const short ready = fds[i + 2].revents;
      if ((ready & (POLLRDHUP | POLLHUP | POLLERR)) != 0) HangUp(client);
      if ((ready & POLLOUT) != 0) Flush(client);
      if (!client.dropped && !client.heldBack && (ready & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) != 0) {
        client.pollFoundReadable = (ready & POLLIN) != 0;
        Receive(client);
      }
    }
    // Receivers that drained may let the senders held back for them go on.
    for (Client& client : clients_)
      if (!client.dropped && client.heldBack) Receive(client);
    Expire();
    clients_.remove_if([](const Client& client) { return client.dropped; });
  }
}

void RelayServer::AcceptAll() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && spareFd_ >= 0) {
        // Out of descriptors: the spare one takes the connection just long
        // enough to say no, instead of leaving it to wait in the backlog.
        CloseSocket(spareFd_);
        int turned = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        const bool accepted = turned >= 0;
        if (accepted) TurnAway(turned);
        spareFd_ = OpenSpareDescriptor();
        if (accepted) continue;
      }
      return;
    }
    if (clients_.size() >= config_.maxClients) {
      TurnAway(fd);
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    PreferUnpacedIfLocal(fd);
    Client& client = clients_.emplace_back();
    client.fd = fd;
    client.acceptedAt = client.lastHeard = std::chrono::steady_clock::now();
  }
}

void RelayServer::TurnAway(int& fd) {
  std::uint8_t refusal[kFixedHeaderSize];
  EncodeHeader(refusal, MessageType::Refused, "", 0);
  // A connection that has received nothing yet has room for these few bytes.
  [[maybe_unused]] const ssize_t ignored = ::send(fd, refusal, sizeof refusal, MSG_NOSIGNAL | MSG_DONTWAIT);
  CloseSocket(fd);
}

void RelayServer::Receive(Client& client) {
  // While the relay holds a client back, its silence is the relay's doing,
  // and the time its message takes too.
  if (client.heldBack) client.messageDeadline += std::chrono::steady_clock::now() - client.heldBackSince;
  client.heldBack = false;
  std::size_t budget = kReadBudgetPerRound;
  while (!client.dropped &&
         (client.inPayload ? ReceivePayload(client, budget) : ReceiveHeader(client, budget))) {
  }
  if (client.heldBack) client.lastHeard = client.heldBackSince = std::chrono::steady_clock::now();
  // Within a payload, wake for the rest of it (or of the sender's piece)
  // rather than for every part of it; all of that is still to come, and
  // goes on as one piece. Between the pieces of a packet sent in pieces the
  // next header may be the last thing to come. The rest of a piece
  // announced is there already.
  if (!client.dropped) {
    if (client.inPayload && client.announcedLeft == 0)
      AwaitRestOfPiece(client);
    else
      SetLowWater(client, 1);
  }
  client.pollFoundReadable = false;
}

bool RelayServer::ReceiveHeader(Client& client, std::size_t& budget) {
  if (client.header.Status() == HeaderReader::State::NeedMore) {
    if (client.inboxBegin == client.inboxEnd) {
      // Between the pieces of a packet only the next header is read, so
      // that the piece's bytes pass from socket to socket uncopied.
      const std::size_t wanted = client.inPayload ? kFixedHeaderSize : sizeof client.inbox;
      const std::size_t got = ReadSocket(client, client.inbox, wanted, budget);
      if (got == 0) return false;
      client.inboxBegin = 0;
      client.inboxEnd = got;
    }
    // A message is timed from its first byte.
    if (!client.inPayload && !client.header.Started())
      client.messageDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.keepAliveMs);
    client.inboxBegin += client.header.Feed(client.inbox + client.inboxBegin, client.inboxEnd - client.inboxBegin);
    if (client.header.Status() == HeaderReader::State::Malformed) {
      Drop(client);
      return false;
    }
    if (client.header.Status() == HeaderReader::State::NeedMore) return true;
  }
  if (client.inPayload)
    ContinuePieces(client);
  else
    Route(client);
  return true;
}

void RelayServer::Route(Client& client) {
  const MessageHeader& header = client.header.Header();
  if (client.name.empty()) {
    if (header.type != MessageType::Hello || header.payloadSize != 0) {
      Drop(client);
      return;
    }
    Register(client, header.name);
    client.header.Restart();
    return;
  }
  switch (header.type) {
    case MessageType::KeepAlive:
      if (!header.name.empty() || header.payloadSize != 0) break;
      client.header.Restart();
      return;
    case MessageType::Data:
    case MessageType::DataBegin:
    case MessageType::Request: {
      if (!IsValidName(header.name) || (header.type != MessageType::Data && header.payloadSize != 0)) break;
      const auto found = byName_.find(header.name);
      // No such client, or one that has hung up: the packet is lost, as on
      // a network.
      client.target = found == byName_.end() || !found->second->output.IsOpen() ? nullptr : found->second;
      client.kind = header.type == MessageType::Request ? MessageType::Request : MessageType::Data;
      client.inPieces = header.type == MessageType::DataBegin;
      client.pieceLeft = 0;
      client.announcedLeft = 0;
      client.payloadLeft = client.inPieces ? header.packetSize : header.payloadSize;
      client.headerForwarded = false;
      client.beginWaiting = false;
      client.inPayload = true;
      client.header.Restart();
      return;
    }
    default:
      break;
  }
  Drop(client);
}

void RelayServer::ContinuePieces(Client& client) {
  const MessageHeader& header = client.header.Header();
  if (header.type != MessageType::DataPiece || !header.name.empty() || header.payloadSize > client.payloadLeft) {
    Drop(client);
    return;
  }
  client.pieceLeft = header.payloadSize;
  client.header.Restart();
  // An empty piece: the sender gave the packet up.
  if (client.pieceLeft == 0) AbortPacket(client);
}

void RelayServer::Register(Client& client, const std::string& name) {
  if (!IsValidName(name) || byName_.count(name) != 0 || (!client.hungUp && !client.output.Open())) {
    TurnAway(client.fd);
    Drop(client);
    return;
  }
  client.name = name;
  // One that has left already is read to its end under its name, but holds
  // the name no more and is greeted no more.
  if (client.hungUp) return;
  byName_[name] = &client;
  std::uint8_t welcome[kFixedHeaderSize + kWelcomePayloadSize];
  EncodeHeader(welcome, MessageType::Welcome, "", kWelcomePayloadSize);
  WriteLittleEndian32(welcome + kFixedHeaderSize, static_cast<std::uint32_t>(config_.keepAliveMs));
  client.output.Append(welcome, sizeof welcome);
  Flush(client);
}

bool RelayServer::StreamBusy(const Client& target, const Client& sender) const {
  return (target.feeder != nullptr && target.feeder != &sender) || target.abortOwed;
}

bool RelayServer::OpenRoute(Client& client) {
  Client& target = *client.target;
  if (StreamBusy(target, client)) return false;
  // A packet not held whole goes in pieces. Its DataBegin waits for the
  // first piece, so that the receiver is woken once for both, and a packet
  // given up before that never reaches it.
  client.beginWaiting = client.kind == MessageType::Data && client.payloadLeft > 0;
  if (!client.beginWaiting) {
    std::uint8_t header[kMaxHeaderSize];
    const std::size_t size = client.kind == MessageType::Data
                                 ? EncodeDataBegin(header, client.name, 0)
                                 : EncodeHeader(header, MessageType::Request, client.name, 0);
    if (!target.output.Append(header, size)) return false;
  }
  target.feeder = &client;
  client.headerForwarded = true;
  return true;
}

bool RelayServer::ForwardWhole(Client& client) {
  Client& target = *client.target;
  const std::size_t held = client.inboxEnd - client.inboxBegin;
  if (client.kind != MessageType::Data || client.inPieces || held < client.payloadLeft || StreamBusy(target, client))
    return false;
  std::uint8_t header[kMaxHeaderSize];
  const std::size_t headerSize = EncodeHeader(header, MessageType::Delivery, client.name, client.payloadLeft);
  const iovec parts[2] = {{header, headerSize}, {client.inbox + client.inboxBegin, client.payloadLeft}};
  if (!target.output.Send(target.fd, parts, 2)) return false;
  client.inboxBegin += client.payloadLeft;
  client.payloadLeft = 0;
  client.target = nullptr;
  client.inPayload = false;
  client.header.Restart();
  Flush(target);
  return true;
}

bool RelayServer::ReceivePayload(Client& client, std::size_t& budget) {
  Client* target = client.target;
  if (target != nullptr && !client.headerForwarded) {
    if (ForwardWhole(client)) return true;
    if (!OpenRoute(client)) {
      client.heldBack = true;
      return false;
    }
  }
  if (client.payloadLeft == 0) {
    FinishMessage(client);
    return true;
  }
  if (client.inPieces && client.pieceLeft == 0) return ReceiveHeader(client, budget);
  const std::size_t readable = client.inPieces ? client.pieceLeft : client.payloadLeft;
  const std::size_t moved = target == nullptr
                                ? ReadInto(client, gDiscarded, std::min(sizeof gDiscarded, readable), budget)
                                : PassOn(client, *target, readable, budget);
  if (moved == 0) return false;
  client.payloadLeft -= moved;
  if (client.inPieces) client.pieceLeft -= moved;
  // The end of the packet is flushed as it is finished.
  if (target != nullptr && client.payloadLeft > 0) Flush(*target);
  return true;
}

std::size_t RelayServer::PassOn(Client& client, Client& target, std::size_t readable, std::size_t& budget) {
  if (client.announcedLeft == 0) {
    // One piece announces the bytes already read with the header, which go
    // with it in one write, and those waiting in the socket, which follow
    // from socket to socket uncopied.
    const std::size_t held = std::min(client.inboxEnd - client.inboxBegin, readable);
    const std::size_t arrived = held < readable && budget > 0 ? Arrived(client) : 0;
    const std::size_t waiting = std::min({arrived, readable - held, budget});
    if (client.dropped || held + waiting == 0) return 0;
    // Each piece costs its receiver a read and often a wake-up, so a piece
    // waits for the bytes that the relay's wake-up waits for: the rest of
    // the sender's piece, as far as the system lets the socket hold it.
    // It goes with what is there when no more can come (the sender hung
    // up) or the system wants the socket read now (the poll found it
    // readable below the mark: its buffer is full of small segments).
    const bool urged = client.pollFoundReadable && arrived < client.grantedLowWater;
    client.pollFoundReadable = false;
    if (held + waiting < readable && !client.hungUp && !urged) {
      AwaitRestOfPiece(client);
      if (waiting < client.grantedLowWater) return 0;
    }
    // Nothing of the packet has moved yet while its DataBegin waits: the
    // payload left is the whole packet.
    std::uint8_t begin[kMaxHeaderSize];
    PieceHeader header(held + waiting);
    iovec parts[3];
    int count = 0;
    if (client.beginWaiting) parts[count++] = {begin, EncodeDataBegin(begin, client.name, client.payloadLeft)};
    parts[count++] = {header.bytes, kFixedHeaderSize};
    if (held > 0) parts[count++] = {client.inbox + client.inboxBegin, held};
    if (!target.output.Append(parts, count)) {
      client.heldBack = true;
      return 0;
    }
    client.beginWaiting = false;
    client.inboxBegin += held;
    client.announcedLeft = waiting;
    // The bytes held go out together with those that follow them.
    return held + MoveAnnounced(client, target, budget);
  }
  return MoveAnnounced(client, target, budget);
}

std::size_t RelayServer::MoveAnnounced(Client& client, Client& target, std::size_t& budget) {
  // They pass from socket to socket through the target's pipe.
  std::size_t moved = 0;
  if (budget == 0 || client.announcedLeft == 0) return 0;
  switch (target.output.MoveFrom(client.fd, std::min(budget, client.announcedLeft), moved)) {
    case PipeQueue::Transfer::Moved:
      budget -= moved;
      client.announcedLeft -= moved;
      client.lastHeard = std::chrono::steady_clock::now();
      break;
    case PipeQueue::Transfer::NoRoom:
      client.heldBack = true;
      break;
    case PipeQueue::Transfer::SourceEmpty:
      break;
    case PipeQueue::Transfer::SourceEnded:
    case PipeQueue::Transfer::Failed:
      Drop(client);
      break;
  }
  return moved;
}

std::size_t RelayServer::Arrived(Client& client) {
  int waiting = 0;
  if (::ioctl(client.fd, FIONREAD, &waiting) == 0 && waiting > 0) return static_cast<std::size_t>(waiting);
  // Nothing there: for now, unless the poll has seen the connection end.
  if (!client.hungUp) return 0;
  std::uint8_t byte;
  ssize_t got;
  do {
    got = ::recv(client.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got == 0 || (got < 0 && !WouldBlock())) Drop(client);
  return 0;
}

void RelayServer::FinishMessage(Client& client) {
  if (Client* target = client.target) {
    target->feeder = nullptr;
    Flush(*target);
  }
  client.target = nullptr;
  client.inPayload = false;
  client.inPieces = false;
  client.header.Restart();
}

void RelayServer::AbortPacket(Client& client) {
  Client* target = client.target;
  if (client.inPayload && target != nullptr && client.headerForwarded && !target->dropped) {
    target->feeder = nullptr;
    if (client.announcedLeft > 0) {
      // The kernel hands over what a socket has received even after a
      // reset, so announced bytes do not go missing; should they all the
      // same, the receiver's stream cannot be kept in step without bytes
      // that nobody sent, and it is ended instead.
      Drop(*target);
    } else if (client.kind == MessageType::Data && !client.beginWaiting) {
      // The receiver's stream stays in step, and the packet is not used.
      // (One whose DataBegin still waited was sent nothing of it.)
      target->abortOwed = true;
      EndGivenUp(*target);
    }
  }
  client.target = nullptr;
  client.announcedLeft = 0;
  client.beginWaiting = false;
  client.inPayload = false;
  client.inPieces = false;
}

void RelayServer::AwaitRestOfPiece(Client& client) {
  const std::size_t readable = client.inPieces ? client.pieceLeft : client.payloadLeft;
  const std::size_t coming = readable - std::min(readable, client.inboxEnd - client.inboxBegin);
  SetLowWater(client, std::min(coming, kLongestPieceWait));
}

void RelayServer::SetLowWater(Client& client, std::size_t bytes) {
  const int wanted = static_cast<int>(std::max<std::size_t>(bytes, 1));
  if (wanted == client.lowWater) return;
  ::setsockopt(client.fd, SOL_SOCKET, SO_RCVLOWAT, &wanted, sizeof wanted);
  client.lowWater = wanted;
  // The system caps the mark at what the socket's buffer can hold, a cap
  // set for the connection: a mark no higher than one granted before is
  // granted whole. (Should the cap shrink all the same, a poll that finds
  // the socket readable below the mark still has it read.)
  const auto wantedBytes = static_cast<std::size_t>(wanted);
  if (wantedBytes <= client.highestGrantedLowWater) {
    client.grantedLowWater = wantedBytes;
    return;
  }
  int granted = 1;
  socklen_t size = sizeof granted;
  if (::getsockopt(client.fd, SOL_SOCKET, SO_RCVLOWAT, &granted, &size) != 0 || granted < 1) granted = 1;
  client.grantedLowWater = static_cast<std::size_t>(granted);
  client.highestGrantedLowWater = std::max(client.highestGrantedLowWater, client.grantedLowWater);
}

std::size_t RelayServer::ReadInto(Client& client, std::uint8_t* buffer, std::size_t size, std::size_t& budget) {
  const std::size_t held = client.inboxEnd - client.inboxBegin;
  if (held > 0) {
    const std::size_t step = std::min(size, held);
    std::memcpy(buffer, client.inbox + client.inboxBegin, step);
    client.inboxBegin += step;
    return step;
  }
  return ReadSocket(client, buffer, size, budget);
}

std::size_t RelayServer::ReadSocket(Client& client, std::uint8_t* buffer, std::size_t size, std::size_t& budget) {
  if (budget == 0) return 0;
  for (;;) {
    const ssize_t got = ::recv(client.fd, buffer, std::min(size, budget), 0);
    if (got > 0) {
      budget -= static_cast<std::size_t>(got);
      client.lastHeard = std::chrono::steady_clock::now();
      return static_cast<std::size_t>(got);
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && WouldBlock()) return 0;
    Drop(client);  // the end of the stream, or a socket error
    return 0;
  }
}

void RelayServer::EndGivenUp(Client& target) {
  const PieceHeader givenUp(0);
  if (target.output.Append(givenUp.bytes, kFixedHeaderSize)) target.abortOwed = false;
}

void RelayServer::Flush(Client& client) {
  if (client.dropped || !client.output.IsOpen()) return;
  if (!client.output.Flush(client.fd)) {
    HangUp(client);
    return;
  }
  if (client.abortOwed) EndGivenUp(client);
}

void RelayServer::HangUp(Client& client) {
  if (client.hungUp) return;
  client.hungUp = true;
  ReleaseName(client);
  StopOutput(client);
}

void RelayServer::ReleaseName(Client& client) {
  const auto named = byName_.find(client.name);
  if (named != byName_.end() && named->second == &client) byName_.erase(named);
}

void RelayServer::StopOutput(Client& client) {
  for (Client& other : clients_) {
    if (other.target != &client) continue;
    other.target = nullptr;
    other.announcedLeft = 0;  // those bytes are read on for nobody
  }
  client.feeder = nullptr;
  client.abortOwed = false;
  client.output.Close();
}

void RelayServer::Drop(Client& client) {
  if (client.dropped) return;
  client.dropped = true;
  CloseSocket(client.fd);
  ReleaseName(client);
  // A packet it was passing on is cut short here.
  AbortPacket(client);
  StopOutput(client);
}

void RelayServer::Expire() {
  const auto now = std::chrono::steady_clock::now();
  const auto helloLimit = std::chrono::milliseconds(config_.helloTimeoutMs);
  const auto keepAliveLimit = std::chrono::milliseconds(config_.keepAliveMs);
  for (Client& client : clients_) {
    // The rest of a piece announced already waits in the client's socket
    // and passes as fast as its receiver takes it; the client is let go
    // after it, between two pieces.
    if (client.dropped || client.heldBack || client.announcedLeft > 0) continue;
    // A client that sends a message ever so slowly speaks up all the time,
    // yet holds the receiver's stream for as long as the message lasts.
    const bool late = client.name.empty() ? now - client.acceptedAt > helloLimit
                                          : now - client.lastHeard > keepAliveLimit ||
                                                (client.inPayload && now > client.messageDeadline);
    if (late) Drop(client);
  }
}

}  // namespace qnet
