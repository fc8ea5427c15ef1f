#include "QnetClient.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "QnetSocket.h"

namespace qnet {

namespace {

// Enough for one message of the largest size per read, so a complete
// message is always taken in while a flooding relay cannot pin the caller.
constexpr std::size_t kReadBudget = kMaxBodySize + kLengthFieldSize;
constexpr std::size_t kMaxQueuedRequests = 1024;

}  // namespace

QnetClient::~QnetClient() { Disconnect(); }

ConnectResult QnetClient::Connect(const std::string& address, const std::string& name) {
  Disconnect();
  HostPort target;
  if (!IsValidName(name) || !SplitHostPort(address, target)) return kInvalidArguments;
  fd_ = ConnectTo(target, kConnectTimeoutMs);
  if (fd_ < 0) return kUnreachable;
  reader_ = MessageReader{};
  welcomed_ = refused_ = false;
  if (!SendMessage(MessageType::Hello, name, nullptr, 0) || !AwaitWelcome(kConnectTimeoutMs)) {
    Disconnect();
    return kNotAccepted;
  }
  return kConnected;
}

void QnetClient::Disconnect() { CloseSocket(fd_); }

bool QnetClient::AwaitWelcome(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!welcomed_ && !refused_) {
    pollfd entry{fd_, POLLIN, 0};
    if (PollFor(&entry, 1, MillisecondsUntil(deadline)) <= 0) return false;
    if (!ReadAndDispatch()) return false;
  }
  return welcomed_;
}

void QnetClient::Poll(int timeoutMs) {
  timeoutMs = std::max(timeoutMs, 0);
  if (!IsConnected()) {
    // Callers poll in a loop while they wait for a packet; without a
    // connection the wait must still pass time instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return;
  }
  pollfd entry{fd_, POLLIN, 0};
  if (PollFor(&entry, 1, timeoutMs) > 0 && !ReadAndDispatch()) Disconnect();
}

bool QnetClient::Send(const std::string& peer, const void* data, std::size_t size) {
  if (size > kMaxPacketSize || (size > 0 && data == nullptr)) return false;
  return SendMessage(MessageType::Data, peer, data, size);
}

bool QnetClient::SendRequest(const std::string& peer) {
  return SendMessage(MessageType::Request, peer, nullptr, 0);
}

bool QnetClient::SendMessage(MessageType type, const std::string& peer, const void* data,
                             std::size_t size) {
  if (!IsConnected() || !IsValidName(peer)) return false;
  OutputQueue out;
  AppendMessage(out.Tail(), type, peer, data, size);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendStallTimeoutMs);
  for (;;) {
    const std::size_t before = out.Pending();
    if (!out.Flush(fd_)) break;
    if (out.Pending() == 0) return true;
    if (out.Pending() < before)
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendStallTimeoutMs);
    // Keep taking in while the relay is slow to accept, so that its queue
    // towards this client drains as well.
    pollfd entry{fd_, POLLOUT | POLLIN, 0};
    const int ready = PollFor(&entry, 1, MillisecondsUntil(deadline));
    if (ready <= 0) break;
    if ((entry.revents & POLLIN) != 0 && !ReadAndDispatch()) break;
    if ((entry.revents & (POLLERR | POLLNVAL)) != 0) break;
  }
  Disconnect();
  return false;
}

bool QnetClient::ReadAndDispatch() {
  const ReadStatus status = ReadAvailable(fd_, reader_, kReadBudget);
  Message message;
  for (;;) {
    const MessageReader::Result result = reader_.Next(message);
    if (result == MessageReader::Result::Malformed) return false;
    if (result == MessageReader::Result::NeedMore) break;
    Dispatch(message);
  }
  return status == ReadStatus::Open;
}

void QnetClient::Dispatch(Message& message) {
  switch (message.type) {
    case MessageType::Welcome:
      welcomed_ = true;
      break;
    case MessageType::Refused:
      refused_ = true;
      break;
    case MessageType::Data:
      if (queuedBytes_ + message.payload.size() <= kMaxQueuedBytes) {
        queuedBytes_ += message.payload.size();
        packets_[message.name].push_back(std::move(message.payload));
      }
      break;
    case MessageType::Request:
      if (requests_.size() < kMaxQueuedRequests) requests_.push_back(message.name);
      break;
    case MessageType::Hello:
      break;  // only ever sent towards the relay
  }
}

bool QnetClient::TakePacket(const std::string& peer, void* buffer, std::size_t capacity,
                            std::size_t& size) {
  auto found = packets_.find(peer);
  if (found == packets_.end() || found->second.empty()) return false;
  std::vector<std::uint8_t> packet = std::move(found->second.front());
  found->second.pop_front();
  if (found->second.empty()) packets_.erase(found);
  queuedBytes_ -= packet.size();
  size = packet.size();
  const std::size_t copied = std::min(capacity, packet.size());
  if (copied > 0) std::memcpy(buffer, packet.data(), copied);
  return true;
}

std::size_t QnetClient::CountPackets(const std::string& peer) const {
  const auto found = packets_.find(peer);
  return found == packets_.end() ? 0 : found->second.size();
}

void QnetClient::ClearPackets() {
  packets_.clear();
  requests_.clear();
  queuedBytes_ = 0;
}

bool QnetClient::TakeRequest(std::string& peer) {
  if (requests_.empty()) return false;
  peer = std::move(requests_.front());
  requests_.pop_front();
  return true;
}

}  // namespace qnet
