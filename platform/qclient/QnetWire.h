// The framing spoken between QClient and qnet-relay over one TCP stream.
//
// Every message is a little-endian uint32 body length followed by the body:
//   uint8 type | uint8 name length | name bytes | payload bytes
// The name is a client name: the sender's own name in Hello, the destination
// in what a client sends, the source in what the relay delivers. Both ends
// check a header before they take anything after it, so a peer that sends
// garbage costs a bounded amount of memory.
//
// A packet travels either whole, as one message (Data towards the relay,
// Delivery from it), or in pieces: a DataBegin, whose header ends with the
// uint32 size of the packet
//   uint8 type | uint8 name length | name bytes | uint32 packet size
// followed by DataPiece messages (no name; the payload is the next bytes of
// the packet) until the pieces add up to that size. Nothing else may come
// between them. An empty DataPiece gives the packet up where it stands, and
// the stream carries on with the next message. The pieces take the same
// form in both directions.
//
// A client sends a large packet in pieces, so that a send cut short (by a
// stop, while the relay holds it back) owes the stream at most the rest of
// one piece, not the rest of its packet.
//
// The relay passes a packet on while it arrives, never held whole. It
// delivers whole only a packet that it holds whole; any other goes out in
// pieces, each piece announcing only bytes that have reached the relay
// already, the first together with the packet's DataBegin. A packet whose
// sender gives it up, vanishes or stalls half-way therefore ends, at its
// receiver, with the empty piece right after the bytes that did arrive (or
// never reaches it, when none did): the receiver is never sent bytes that
// nobody sent, and drops the broken packet.
//
// A name belongs to one connection at a time. The relay's table of names
// holds only connections that are still open: one whose client hangs up
// leaves the table at once, and a new client may take the name. What the
// old connection sent is still read to its end and delivered under the
// name; the relay tells the two apart by their connections, never by the
// name. A receiver sees the packets of each connection in the order they
// were sent; between the old holder's last packets and the new holder's
// first ones the relay keeps no order.
#ifndef OLVEN_QCLIENT_QNETWIRE_H
#define OLVEN_QCLIENT_QNETWIRE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qnet {

constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxPacketSize = 16u * 1024u * 1024u;
constexpr std::size_t kLengthFieldSize = 4;
// Length field, type and name length.
constexpr std::size_t kFixedHeaderSize = kLengthFieldSize + 2;
// The packet size at the end of a DataBegin header.
constexpr std::size_t kPacketSizeFieldSize = 4;
constexpr std::size_t kMaxHeaderSize = kFixedHeaderSize + kMaxNameLength + kPacketSizeFieldSize;
// The largest payload of any message: a packet sent whole.
constexpr std::size_t kMaxPayloadSize = kMaxPacketSize;
// The payload of Welcome: the keep-alive time in milliseconds.
constexpr std::size_t kWelcomePayloadSize = 4;

enum class MessageType : std::uint8_t {
  Hello = 1,      // client -> relay: name = the client's own name
  Welcome = 2,    // relay -> client: the name is registered; payload = keep-alive ms
  Refused = 3,    // relay -> client: name invalid or taken, or the relay is full
  Data = 4,       // client -> relay: name = destination, payload = the packet
  Request = 5,    // a request for data, to (client -> relay) or from a peer; no payload
  Delivery = 6,   // relay -> client: name = source, payload = the packet
  KeepAlive = 7,  // client -> relay: no name, no payload; proves the client is alive
  DataBegin = 8,  // either way: name = destination or source, packet size in the header; no payload
  DataPiece = 9,  // either way: no name, payload = the next bytes of the packet begun
};

// A name is 1 to kMaxNameLength bytes without NUL.
bool IsValidName(std::string_view name);

void WriteLittleEndian32(std::uint8_t* out, std::uint32_t value);
std::uint32_t ReadLittleEndian32(const std::uint8_t* in);

// Writes the header of a message whose payload will be payloadSize bytes
// into out (room for kMaxHeaderSize); returns its size. The caller keeps
// name and payload within the limits above.
std::size_t EncodeHeader(std::uint8_t* out, MessageType type, std::string_view name,
                         std::size_t payloadSize);
// Writes a whole DataBegin message into out (room for kMaxHeaderSize);
// returns its size.
std::size_t EncodeDataBegin(std::uint8_t* out, std::string_view destination, std::size_t packetSize);

struct MessageHeader {
  MessageType type = MessageType::Data;
  std::string name;
  std::size_t payloadSize = 0;
  std::size_t packetSize = 0;  // DataBegin only
};

// Reassembles one message header at a time from the bytes of a stream. It
// never takes a byte past the header's end, so what follows (the payload)
// can go wherever its reader wants it.
class HeaderReader {
 public:
  enum class State { NeedMore, Complete, Malformed };

  // Takes header bytes from data; returns how many it took.
  std::size_t Feed(const std::uint8_t* data, std::size_t size);
  // How many more bytes the header needs at least.
  std::size_t Wanted() const;
  State Status() const { return state_; }
  // Some bytes of the header have been taken.
  bool Started() const { return have_ > 0; }
  // Valid while Status() is Complete.
  const MessageHeader& Header() const { return header_; }
  // After Complete: start on the next header. Malformed stays for good: the
  // stream cannot be resynchronised.
  void Restart();

 private:
  void Check();

  std::uint8_t bytes_[kMaxHeaderSize] = {};
  std::size_t have_ = 0;
  State state_ = State::NeedMore;
  MessageHeader header_;
};

}  // namespace qnet

#endif
