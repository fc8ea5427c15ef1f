#include "QnetClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

#include "OutgoingMessage.h"
#include "QnetSocket.h"

namespace qnet {

namespace {

// Writes what the socket takes of message from offset on; the result of
// sendmsg.
ssize_t SendFrom(int fd, const OutgoingMessage& message, std::size_t offset) {
  constexpr int kMaxParts = 64;
  iovec parts[kMaxParts];
  msghdr header{};
  header.msg_iov = parts;
  header.msg_iovlen = static_cast<std::size_t>(message.PartsFrom(offset, parts, kMaxParts));
  return ::sendmsg(fd, &header, MSG_NOSIGNAL);
}

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

QnetClient::~QnetClient() { Disconnect(); }

ConnectResult QnetClient::Connect(const std::string& address, const std::string& name, const StopMark& call) {
  Disconnect();
  HostPort target;
  if (!IsValidName(name) || !SplitHostPort(address, target)) return kInvalidArguments;
  fd_ = ConnectTo(target, kConnectTimeoutMs, call);
  if (fd_ < 0) return kUnreachable;
  inbox_ = PacketInbox(kMaxQueuedBytes);
  stagedBegin_ = stagedEnd_ = 0;
  lowWater_ = 1;
  if (!Write(MessageType::Hello, name, nullptr, 0, call) || !AwaitGreeting(kConnectTimeoutMs, call)) {
    Disconnect();
    return kNotAccepted;
  }
  StartKeepAlive(inbox_.KeepAliveMs());
  return kConnected;
}

void QnetClient::Disconnect() {
  if (keepAlive_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(send_.mutex);
      send_.stopKeepAlive = true;
    }
    send_.wake.notify_all();
    keepAlive_.join();
  }
  send_.leftover.clear();
  send_.leftoverSent = 0;
  send_.underWay = false;
  send_.stopKeepAlive = false;
  CloseSocket(fd_);
}

bool QnetClient::AwaitGreeting(int timeoutMs, const StopMark& call) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const bool open = Pump();
    if (inbox_.GreetingSeen() != PacketInbox::Greeting::None)
      return inbox_.GreetingSeen() == PacketInbox::Greeting::Welcome;
    if (!open || WaitFor(fd_, POLLIN, MillisecondsUntil(deadline), call) == 0) return false;
  }
}

void QnetClient::Poll(int timeoutMs, const StopMark& call) {
  timeoutMs = std::max(timeoutMs, 0);
  if (!IsConnected()) {
    // Callers poll in a loop while they wait for a packet; without a
    // connection the wait must still pass time instead of spinning.
    SleepFor(timeoutMs, call);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(send_.mutex);
    if (!send_.underWay && !DrainLeftover(lock, false, call)) {
      lock.unlock();
      Disconnect();
      return;
    }
  }
  const std::uint64_t before = inbox_.Arrivals();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!Pump()) {
      Disconnect();
      return;
    }
    const int left = MillisecondsUntil(deadline);
    if (inbox_.Arrivals() != before || left == 0 || call.Passed()) break;
    if (inbox_.Full()) {
      // Nothing more can be taken in until the caller takes packets.
      SleepFor(left, call);
      break;
    }
    if (WaitFor(fd_, POLLIN, left, call) == 0) break;
  }
}

bool QnetClient::Send(const std::string& peer, const void* data, std::size_t size, const StopMark& call) {
  if (size > kMaxPacketSize || (size > 0 && data == nullptr) || !IsValidName(peer)) return false;
  return Write(MessageType::Data, peer, data, size, call);
}

bool QnetClient::SendRequest(const std::string& peer) {
  return IsValidName(peer) && Write(MessageType::Request, peer, nullptr, 0, BeginCall());
}

bool QnetClient::Write(MessageType type, std::string_view name, const void* payload, std::size_t size,
                       const StopMark& call) {
  if (!IsConnected()) return false;
  const OutgoingMessage message(type, name, payload, size);
  const std::size_t total = message.Size();

  std::unique_lock<std::mutex> lock(send_.mutex);
  if (!DrainLeftover(lock, true, call)) {
    const bool lost = !call.Passed();
    lock.unlock();
    if (lost) Disconnect();
    return false;
  }
  send_.underWay = true;
  std::size_t done = 0;
  bool failed = false;
  while (done < total) {
    const ssize_t written = SendFrom(fd_, message, done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written >= 0 || !WouldBlock()) {
      failed = true;
      break;
    }
    if (call.Passed()) {
      GiveUp(message, done);
      break;
    }
    lock.unlock();
    const bool alive = AwaitWritable(call);
    lock.lock();
    if (!alive) {
      failed = true;
      break;
    }
  }
  send_.underWay = false;
  send_.lastWrite = std::chrono::steady_clock::now();
  lock.unlock();
  if (failed) Disconnect();
  return !failed && done == total;
}

void QnetClient::GiveUp(const OutgoingMessage& message, std::size_t written) {
  // A message begun on the wire must be ended before anything else: a
  // large packet is given up after the piece under way, a small message
  // sent to its end. That end goes out as soon as the socket takes it,
  // even if no call follows, so that the packet's receiver is not kept
  // waiting for it.
  send_.leftover = message.EndAfter(written);
  send_.leftoverSent = 0;
  send_.wake.notify_all();
}

bool QnetClient::PushLeftover(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  pollfd entry{fd_, POLLOUT, 0};
  const int ready = PollFor(&entry, 1, kInterruptCheckMs);
  lock.lock();
  if (ready < 0 || (ready > 0 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)) return false;
  // A call may have taken over the writing meanwhile.
  return send_.underWay || DrainLeftover(lock, false, StopMark{});
}

bool QnetClient::DrainLeftover(std::unique_lock<std::mutex>& lock, bool wait, const StopMark& call) {
  auto& left = send_.leftover;
  while (send_.leftoverSent < left.size()) {
    const ssize_t written =
        ::send(fd_, left.data() + send_.leftoverSent, left.size() - send_.leftoverSent, MSG_NOSIGNAL);
    if (written > 0) {
      send_.leftoverSent += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written >= 0 || !WouldBlock()) return false;
    if (!wait) return true;
    if (call.Passed()) return false;
    send_.underWay = true;
    lock.unlock();
    const bool alive = AwaitWritable(call);
    lock.lock();
    send_.underWay = false;
    if (!alive) return false;
  }
  left.clear();
  send_.leftoverSent = 0;
  return true;
}

bool QnetClient::AwaitWritable(const StopMark& call) {
  // Go on taking in while the relay is slow to accept, so that what it
  // holds for this client drains as well (a client may send to itself).
  const short events = inbox_.Full() ? POLLOUT : POLLOUT | POLLIN;
  const short ready = WaitFor(fd_, events, kInterruptCheckMs, call);
  if ((ready & POLLIN) != 0 && !Pump()) return false;
  return (ready & (POLLERR | POLLNVAL)) == 0;
}

bool QnetClient::Pump() {
  for (;;) {
    if (stagedBegin_ < stagedEnd_) {
      stagedBegin_ += inbox_.Feed(staging_.data() + stagedBegin_, stagedEnd_ - stagedBegin_);
      if (inbox_.Broken()) return false;
      if (stagedBegin_ < stagedEnd_) return true;  // the rest waits for room
    }
    if (inbox_.Full()) return true;
    // A large payload is received in place, and what follows it (the next
    // messages) into the staging buffer by the same call; everything else
    // goes through the staging buffer, many small messages per call. Within
    // a packet in pieces only the next piece header is read behind a piece,
    // so that the bytes of every piece land in place, uncopied.
    std::size_t room = 0;
    std::uint8_t* space = inbox_.PayloadSpace(room);
    const bool headerFollows = inbox_.PieceHeaderFollows();
    const std::size_t placeRoom = headerFollows || room >= staging_.size() ? room : 0;
    iovec parts[2] = {{space, placeRoom}, {staging_.data(), headerFollows ? kFixedHeaderSize : staging_.size()}};
    const ssize_t got = placeRoom > 0 ? ::readv(fd_, parts, 2) : ::readv(fd_, parts + 1, 1);
    if (got > 0) {
      const std::size_t inPlace = std::min(placeRoom, static_cast<std::size_t>(got));
      if (inPlace > 0) inbox_.PayloadReceived(inPlace);
      stagedBegin_ = 0;
      stagedEnd_ = static_cast<std::size_t>(got) - inPlace;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 || !WouldBlock()) return false;
    // Waits wake when the rest of a large payload (or piece) is there, not
    // for every part of it; the relay announces only bytes it holds. Within
    // a packet in pieces a piece is always followed by a piece header (the
    // next piece, or the empty one that gives the packet up), so the wait
    // is for that header as well: the next piece is announced by then.
    SetLowWater(room > 0 ? room + (headerFollows ? kFixedHeaderSize : 0) : 1);
    return true;
  }
}

void QnetClient::SetLowWater(std::size_t bytes) {
  const int wanted = static_cast<int>(std::min<std::size_t>(bytes, kMaxLowWater));
  if (wanted == lowWater_) return;
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVLOWAT, &wanted, sizeof wanted);
  lowWater_ = wanted;
}

bool QnetClient::TakePacket(const std::string& peer, void* buffer, std::size_t capacity, std::size_t& size) {
  return inbox_.Take(peer, buffer, capacity, size);
}

void QnetClient::StartKeepAlive(std::uint32_t keepAliveMs) {
  if (keepAliveMs == 0) return;
  // Three chances within the relay's time, so that one late wake-up does
  // not cost the connection.
  const std::chrono::milliseconds interval(std::max<std::uint32_t>(keepAliveMs / 3, 1));
  send_.lastWrite = std::chrono::steady_clock::now();
  keepAlive_ = std::thread([this, interval] { KeepAliveLoop(interval); });
}

void QnetClient::KeepAliveLoop(std::chrono::milliseconds interval) {
  std::unique_lock<std::mutex> lock(send_.mutex);
  bool broken = false;
  const auto endOwed = [this, &broken] { return !broken && send_.leftoverSent < send_.leftover.size(); };
  for (;;) {
    // While an end is owed and a call is writing, the thread looks again
    // soon: the call may give up and leave the end to it.
    const auto pause = endOwed() ? std::chrono::milliseconds(kInterruptCheckMs) : interval / 2;
    if (send_.wake.wait_for(lock, pause, [&] { return send_.stopKeepAlive || (endOwed() && !send_.underWay); })) {
      if (send_.stopKeepAlive) break;
      // The caller's next call finds a failure for itself.
      broken = !PushLeftover(lock);
      continue;
    }
    if (send_.underWay || std::chrono::steady_clock::now() < send_.lastWrite + interval) continue;
    // A failure here shows up in the caller's next call.
    if (!DrainLeftover(lock, false, StopMark{}) || send_.leftoverSent < send_.leftover.size()) {
      send_.lastWrite = std::chrono::steady_clock::now();
      continue;
    }
    std::uint8_t message[kFixedHeaderSize];
    EncodeHeader(message, MessageType::KeepAlive, "", 0);
    const ssize_t written = ::send(fd_, message, sizeof message, MSG_NOSIGNAL);
    if (written > 0 && static_cast<std::size_t>(written) < sizeof message)
      send_.leftover.assign(message + written, message + sizeof message);
    send_.lastWrite = std::chrono::steady_clock::now();
  }
}

}  // namespace qnet
