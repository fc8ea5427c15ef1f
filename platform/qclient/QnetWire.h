// The framing spoken between QClient and qnet-relay over one TCP stream.
//
// Every message is a little-endian uint32 body length followed by the body:
//   uint8 type | uint8 name length | name bytes | payload bytes
// The name is a client name: the sender's own name in Hello, the destination
// in what a client sends, the source in what the relay delivers. Both ends
// reject a message that breaks these rules before buffering its body, so a
// peer that sends garbage costs a bounded amount of memory.
#ifndef OLVEN_QCLIENT_QNETWIRE_H
#define OLVEN_QCLIENT_QNETWIRE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qnet {

constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxPacketSize = 16u * 1024u * 1024u;
constexpr std::size_t kLengthFieldSize = 4;
constexpr std::size_t kMaxBodySize = 2 + kMaxNameLength + kMaxPacketSize;

enum class MessageType : std::uint8_t {
  Hello = 1,    // client -> relay: the client's name
  Welcome = 2,  // relay -> client: the name is registered
  Refused = 3,  // relay -> client: the name is invalid or taken
  Data = 4,     // a packet, to (client -> relay) or from (relay -> client) a peer
  Request = 5,  // a request for data, to or from a peer; no payload
};

struct Message {
  MessageType type = MessageType::Data;
  std::string name;
  std::vector<std::uint8_t> payload;
};

// A name is 1 to kMaxNameLength bytes without NUL.
bool IsValidName(std::string_view name);

// Appends one encoded message to out. The caller keeps name and payload
// within the limits above.
void AppendMessage(std::vector<std::uint8_t>& out, MessageType type, std::string_view name,
                   const void* payload, std::size_t payloadSize);

// Reassembles messages from the bytes of a stream.
class MessageReader {
 public:
  enum class Result { NeedMore, Ready, Malformed };

  void Feed(const std::uint8_t* data, std::size_t size);
  // Ready fills message and consumes it; Malformed is final: the stream
  // cannot be resynchronised and the connection must be dropped.
  Result Next(Message& message);
  std::size_t Buffered() const { return buffer_.size() - offset_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t offset_ = 0;
  bool broken_ = false;
};

// Pending output of a non-blocking socket.
class OutputQueue {
 public:
  std::vector<std::uint8_t>& Tail() { return buffer_; }
  std::size_t Pending() const { return buffer_.size() - offset_; }
  // Writes what the socket takes without blocking; false when the socket
  // failed (anything but EAGAIN).
  bool Flush(int fd);

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t offset_ = 0;
};

}  // namespace qnet

#endif
