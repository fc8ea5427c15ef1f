#include "QnetWire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace qnet {

namespace {

void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t ReadLittleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool IsKnownType(std::uint8_t type) {
  return type >= static_cast<std::uint8_t>(MessageType::Hello) &&
         type <= static_cast<std::uint8_t>(MessageType::Request);
}

// Drops consumed bytes once they dominate the buffer, so a long-lived
// stream neither grows without end nor shifts memory on every message.
void Compact(std::vector<std::uint8_t>& buffer, std::size_t& offset) {
  if (offset == buffer.size()) {
    buffer.clear();
    offset = 0;
  } else if (offset > 65536 && offset * 2 > buffer.size()) {
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    offset = 0;
  }
}

}  // namespace

bool IsValidName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.find('\0') == std::string_view::npos;
}

void AppendMessage(std::vector<std::uint8_t>& out, MessageType type, std::string_view name,
                   const void* payload, std::size_t payloadSize) {
  AppendLittleEndian32(out, static_cast<std::uint32_t>(2 + name.size() + payloadSize));
  out.push_back(static_cast<std::uint8_t>(type));
  out.push_back(static_cast<std::uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  const auto* bytes = static_cast<const std::uint8_t*>(payload);
  if (payloadSize > 0) out.insert(out.end(), bytes, bytes + payloadSize);
}

void MessageReader::Feed(const std::uint8_t* data, std::size_t size) {
  if (!broken_ && size > 0) buffer_.insert(buffer_.end(), data, data + size);
}

MessageReader::Result MessageReader::Next(Message& message) {
  if (broken_) return Result::Malformed;
  const std::size_t available = Buffered();
  if (available < kLengthFieldSize + 2) {
    // The length field alone already tells a hopeless stream apart.
    if (available >= kLengthFieldSize) {
      const std::uint32_t bodySize = ReadLittleEndian32(buffer_.data() + offset_);
      if (bodySize < 2 || bodySize > kMaxBodySize) broken_ = true;
    }
    return broken_ ? Result::Malformed : Result::NeedMore;
  }
  const std::uint8_t* head = buffer_.data() + offset_;
  const std::uint32_t bodySize = ReadLittleEndian32(head);
  const std::uint8_t type = head[4];
  const std::size_t nameSize = head[5];
  if (bodySize < 2 || bodySize > kMaxBodySize || !IsKnownType(type) || nameSize > kMaxNameLength ||
      nameSize > bodySize - 2) {
    broken_ = true;
    return Result::Malformed;
  }
  if (available < kLengthFieldSize + bodySize) return Result::NeedMore;

  const std::uint8_t* name = head + kLengthFieldSize + 2;
  const std::uint8_t* payload = name + nameSize;
  const std::size_t payloadSize = bodySize - 2 - nameSize;
  if (std::memchr(name, 0, nameSize) != nullptr) {
    broken_ = true;
    return Result::Malformed;
  }
  message.type = static_cast<MessageType>(type);
  message.name.assign(reinterpret_cast<const char*>(name), nameSize);
  message.payload.assign(payload, payload + payloadSize);
  offset_ += kLengthFieldSize + bodySize;
  Compact(buffer_, offset_);
  return Result::Ready;
}

bool OutputQueue::Flush(int fd) {
  while (Pending() > 0) {
    const ssize_t written = ::send(fd, buffer_.data() + offset_, Pending(), MSG_NOSIGNAL);
    if (written > 0) {
      offset_ += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;
  }
  Compact(buffer_, offset_);
  return true;
}

}  // namespace qnet
