// The relay framing, address texts and the relay's command line.
#include <gtest/gtest.h>

#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>

#include "OutgoingMessage.h"
#include "PacketInbox.h"
#include "QnetSocket.h"
#include "QnetWire.h"
#include "RelayHarness.h"
#include "RelayOptions.h"

namespace {

using qnet::HeaderReader;
using qnet::MessageType;
using qnet::PacketInbox;

// The header is encoded into a buffer of kMaxHeaderSize, the buffer is cut to the length
// EncodeHeader returns, and the payload is appended. For example, Data to "bob" with "payload" is
// a 4 + 2 + 3 byte header plus 7 bytes, 16 in all.
std::vector<std::uint8_t> Encode(MessageType type, const std::string& name, const std::string& payload) {
  std::vector<std::uint8_t> out(qnet::kMaxHeaderSize);
  out.resize(qnet::EncodeHeader(out.data(), type, name, payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A packet as the relay delivers one that it holds whole.
std::vector<std::uint8_t> Delivery(const std::string& from, const std::string& packet) {
  // The name field carries the sender here, which is why inboxes below count and take packets
  // under that name.
  return Encode(MessageType::Delivery, from, packet);
}

std::vector<std::uint8_t> Begin(const std::string& from, std::size_t packetSize) {
  std::vector<std::uint8_t> out(qnet::kMaxHeaderSize);
  // A DataBegin header alone, with no payload: its size is 4 + 2 + name + 4, the last four bytes
  // being the packet size.
  out.resize(qnet::EncodeDataBegin(out.data(), from, packetSize));
  return out;
}

// A packet of packetSize bytes delivered in pieces: those given, then the
// empty piece that gives it up when they do not add up to the packet.
std::vector<std::uint8_t> InPieces(const std::string& from, std::size_t packetSize,
                                   const std::vector<std::string>& pieces) {
  auto out = Begin(from, packetSize);
  std::size_t sent = 0;
  for (const std::string& piece : pieces) {
    // Pieces carry an empty name; the packet's source is given once, in the begin header.
    const auto message = Encode(MessageType::DataPiece, "", piece);
    out.insert(out.end(), message.begin(), message.end());
    sent += piece.size();
  }
  // The closing empty piece is added only when the pieces fall short. ("bob", 100, {"cut ",
  // "short"}) carries 9 of 100 bytes and gets one. ("bob", 9, {"in ", "pieces"}) adds up to 9 and
  // gets none. ("bob", 0, {}) is a begin header alone, since 0 is not less than 0.
  if (sent < packetSize) {
    const auto givenUp = Encode(MessageType::DataPiece, "", "");
    out.insert(out.end(), givenUp.begin(), givenUp.end());
  }
  return out;
}

std::vector<std::uint8_t> Welcome(std::uint32_t keepAliveMs) {
  std::string payload(4, '\0');
  // The keep-alive time goes out as four little-endian bytes, the whole payload of the welcome.
  qnet::WriteLittleEndian32(reinterpret_cast<std::uint8_t*>(payload.data()), keepAliveMs);
  return Encode(MessageType::Welcome, "", payload);
}

void Append(std::vector<std::uint8_t>& stream, const std::vector<std::uint8_t>& more) {
  stream.insert(stream.end(), more.begin(), more.end());
}

std::string Take(PacketInbox& inbox, const std::string& peer) {
  std::vector<char> buffer(64);
  std::size_t size = 0;
  if (!inbox.Take(peer, buffer.data(), buffer.size(), size)) return "<none>";
  return std::string(buffer.data(), std::min(size, buffer.size()));
}

TEST(WireTest, HeaderReaderStopsAtTheHeadersEnd) {
  const auto message = Encode(MessageType::Data, "bob", "payload");
  EXPECT_EQ(message.size(), 4u + 2 + 3 + 7);
  HeaderReader reader;
  // A fresh reader first wants just the length field.
  EXPECT_EQ(reader.Wanted(), qnet::kLengthFieldSize);
  // Only the 9 header bytes are consumed (4 + 2 + "bob"). The 7 payload bytes are left for the
  // caller.
  EXPECT_EQ(reader.Feed(message.data(), message.size()), 9u);
  ASSERT_EQ(reader.Status(), HeaderReader::State::Complete);
  EXPECT_EQ(reader.Header().type, MessageType::Data);
  EXPECT_EQ(reader.Header().name, "bob");
  EXPECT_EQ(reader.Header().payloadSize, 7u);
  EXPECT_EQ(reader.Feed(message.data(), message.size()), 0u);  // nothing more until restarted
  reader.Restart();
  EXPECT_EQ(reader.Status(), HeaderReader::State::NeedMore);
}

// 4 + 2 + 3 + 4 = 13 bytes, with no payload even though the packet is 123,456 bytes.
TEST(WireTest, DataBeginHeaderEndsWithThePacketSize) {
  const auto message = EncodedDataBegin("bob", 123456);
  EXPECT_EQ(message.size(), 4u + 2 + 3 + 4);
  HeaderReader reader;
  EXPECT_EQ(reader.Feed(message.data(), message.size()), message.size());
  ASSERT_EQ(reader.Status(), HeaderReader::State::Complete);
  EXPECT_EQ(reader.Header().type, MessageType::DataBegin);
  EXPECT_EQ(reader.Header().name, "bob");
  EXPECT_EQ(reader.Header().packetSize, 123456u);
  EXPECT_EQ(reader.Header().payloadSize, 0u);

  // The begin message is made to claim and carry one extra byte, so it has a payload it must not
  // have.
  auto withPayload = EncodedDataBegin("bob", 1);
  withPayload[0] += 1;
  withPayload.push_back(0);
  // Only 3 body bytes where the 4-byte packet size belongs.
  auto tooShort = Encode(MessageType::DataBegin, "bob", "abc");
  for (const auto& malformed : {EncodedDataBegin("bob", qnet::kMaxPacketSize + 1), withPayload, tooShort}) {
    HeaderReader bad;
    bad.Feed(malformed.data(), malformed.size());
    EXPECT_EQ(bad.Status(), HeaderReader::State::Malformed);
  }
}

// The headers of a client's stream, each payload skipped.
std::vector<qnet::MessageHeader> HeadersOf(const std::vector<std::uint8_t>& stream) {
  // Feeds the stream one header at a time and skips each payload by its payloadSize. It stops at
  // the first incomplete or bad header. Begin headers have payloadSize 0, so the first piece
  // header follows directly.
  std::vector<qnet::MessageHeader> headers;
  HeaderReader reader;
  for (std::size_t at = 0; at < stream.size();) {
    at += reader.Feed(stream.data() + at, stream.size() - at);
    if (reader.Status() != HeaderReader::State::Complete) break;
    headers.push_back(reader.Header());
    at += reader.Header().payloadSize;
    reader.Restart();
  }
  return headers;
}

// Copies bytes from offset from up to to, asking PartsFrom for at most 16 iovecs at a time and
// trimming the last part at to. It loops again when the range spans more than 16 parts.
std::vector<std::uint8_t> Gathered(const qnet::OutgoingMessage& message, std::size_t from, std::size_t to) {
  std::vector<std::uint8_t> bytes;
  iovec parts[16];
  for (std::size_t at = from; at < to;) {
    const int count = message.PartsFrom(at, parts, 16);
    for (int i = 0; i < count && at < to; ++i) {
      const auto* part = static_cast<const std::uint8_t*>(parts[i].iov_base);
      const std::size_t size = std::min(parts[i].iov_len, to - at);
      bytes.insert(bytes.end(), part, part + size);
      at += size;
    }
  }
  return bytes;
}

TEST(WireTest, LargePacketGoesOutInPiecesAndSmallOneWhole) {
  constexpr std::size_t kPiece = qnet::OutgoingMessage::kPieceSize;
  // 2 * kPiece + 100 bytes gives a begin header and three pieces of kPiece, kPiece and 100 bytes,
  // four headers in all.
  std::vector<std::uint8_t> packet(2 * kPiece + 100);
  for (std::size_t i = 0; i < packet.size(); ++i) packet[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const qnet::OutgoingMessage large(MessageType::Data, "bob", packet.data(), packet.size());
  const auto stream = Gathered(large, 0, large.Size());
  ASSERT_EQ(stream.size(), large.Size());
  const auto headers = HeadersOf(stream);
  ASSERT_EQ(headers.size(), 4u);
  EXPECT_EQ(headers[0].type, MessageType::DataBegin);
  EXPECT_EQ(headers[0].packetSize, packet.size());
  std::vector<std::uint8_t> joined;
  // The begin header's length does not depend on the packet size, so a zero-size begin gives the
  // offset of the first piece header.
  std::size_t at = EncodedDataBegin("bob", 0).size();
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(headers[i].type, MessageType::DataPiece);
    EXPECT_EQ(headers[i].payloadSize, i < 3 ? kPiece : 100);
    // Piece headers are always kFixedHeaderSize long, since pieces carry no name.
    at += qnet::kFixedHeaderSize;
    joined.insert(joined.end(), stream.begin() + at, stream.begin() + at + headers[i].payloadSize);
    at += headers[i].payloadSize;
  }
  EXPECT_TRUE(joined == packet);

  // A packet of exactly kPiece bytes goes out whole, byte for byte a plain Data message, with no
  // begin or pieces.
  const qnet::OutgoingMessage small(MessageType::Data, "bob", packet.data(), kPiece);
  EXPECT_EQ(Gathered(small, 0, small.Size()), Encode(MessageType::Data, "bob", std::string(packet.begin(), packet.begin() + kPiece)));
}

// Where a write of a packet of two full pieces and 100 bytes stops, and the
// payload sizes of the pieces that the stream then holds (0: given up).
struct CutCase {
  // Label for SCOPED_TRACE.
  const char* where;
  // How many bytes of the message were written before the stop.
  std::size_t written;
  // Expected payload sizes of the pieces in the finished stream. A trailing 0 is the empty piece
  // that gives the packet up.
  std::vector<std::size_t> pieces;
};

// EndAfter(written) returns the bytes that finish the message cleanly. It completes whatever
// header or piece was under way, then adds an empty piece unless the packet is already whole. Cut
// at byte 5, inside the begin header, the header is finished and only {0} follows. Cut 3 bytes
// into the first piece header, that piece is finished, then {kPiece, 0}.
TEST(WireTest, PacketCutShortIsEndedAfterThePieceUnderWay) {
  constexpr std::size_t kPiece = qnet::OutgoingMessage::kPieceSize;
  constexpr std::size_t kBegin = 4 + 2 + 3 + 4;
  // One whole piece message: its header plus kPiece payload bytes.
  constexpr std::size_t kSpan = qnet::kFixedHeaderSize + kPiece;
  const std::vector<std::uint8_t> packet(2 * kPiece + 100, 0x5a);
  const qnet::OutgoingMessage message(MessageType::Data, "bob", packet.data(), packet.size());
  const CutCase cases[] = {
      {"in the begin header", 5, {0}},
      {"after the begin header", kBegin, {0}},
      {"in a piece header", kBegin + 3, {kPiece, 0}},
      {"in a piece", kBegin + qnet::kFixedHeaderSize + 1000, {kPiece, 0}},
      {"between pieces", kBegin + kSpan, {kPiece, 0}},
      {"in the last piece", kBegin + 2 * kSpan + 10, {kPiece, kPiece, 100}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.where);
    const auto end = message.EndAfter(c.written);
    auto stream = Gathered(message, 0, c.written);
    stream.insert(stream.end(), end.begin(), end.end());
    const auto headers = HeadersOf(stream);
    ASSERT_EQ(headers.size(), 1 + c.pieces.size());
    EXPECT_EQ(headers[0].type, MessageType::DataBegin);
    std::size_t size = EncodedDataBegin("bob", 0).size();
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(headers[i + 1].type, MessageType::DataPiece);
      EXPECT_EQ(headers[i + 1].payloadSize, c.pieces[i]);
      size += qnet::kFixedHeaderSize + c.pieces[i];
    }
    EXPECT_EQ(stream.size(), size);  // nothing after the end
  }
  // Nothing written means nothing to finish: the peer never saw the message begin.
  EXPECT_TRUE(message.EndAfter(0).empty());
  const qnet::OutgoingMessage small(MessageType::Data, "bob", packet.data(), 100);
  const auto rest = small.EndAfter(50);
  EXPECT_EQ(rest.size(), small.Size() - 50);  // a message sent whole is finished as it is
}

// The stream holds a welcome, a delivery, a request from carol, an empty delivery, a 100-byte
// packet given up after 9 bytes, a zero-size packet in pieces, a 9-byte packet in two pieces and a
// last delivery. Fed one byte at a time, it crosses every field boundary separately.
TEST(WireTest, InboxReassemblesAStreamCutIntoSingleBytes) {
  std::vector<std::uint8_t> stream = Welcome(1234);
  Append(stream, Delivery("bob", "payload"));
  Append(stream, Encode(MessageType::Request, "carol", ""));
  Append(stream, Delivery("bob", ""));
  Append(stream, InPieces("bob", 100, {"cut ", "short"}));
  Append(stream, InPieces("bob", 0, {}));
  Append(stream, InPieces("bob", 9, {"in ", "pieces"}));
  Append(stream, Delivery("bob", "last"));

  PacketInbox inbox(1 << 20);
  for (std::uint8_t byte : stream) ASSERT_EQ(inbox.Feed(&byte, 1), 1u);
  EXPECT_FALSE(inbox.Broken());
  EXPECT_EQ(inbox.GreetingSeen(), PacketInbox::Greeting::Welcome);
  EXPECT_EQ(inbox.KeepAliveMs(), 1234u);
  // Five packets for bob plus carol's request make six; the packet that was given up is not
  // counted.
  EXPECT_EQ(inbox.Arrivals(), 6u);  // the packet given up never arrived
  EXPECT_EQ(inbox.Count("bob"), 5u);
  EXPECT_EQ(Take(inbox, "bob"), "payload");
  EXPECT_EQ(Take(inbox, "bob"), "");
  EXPECT_EQ(Take(inbox, "bob"), "");
  EXPECT_EQ(Take(inbox, "bob"), "in pieces");
  EXPECT_EQ(Take(inbox, "bob"), "last");
  EXPECT_EQ(Take(inbox, "bob"), "<none>");
  std::string asker;
  ASSERT_TRUE(inbox.TakeRequest(asker));
  EXPECT_EQ(asker, "carol");
  // Once every packet is taken, nothing stays charged against the bound.
  EXPECT_EQ(inbox.Charged(), 0u);
}

TEST(WireTest, InboxPayloadCanBeReceivedInPlace) {
  PacketInbox inbox(1 << 20);
  const auto message = Delivery("bob", "0123456789");
  // Exactly the 9 header bytes, so the payload can then be written straight into the inbox instead
  // of through Feed.
  ASSERT_EQ(inbox.Feed(message.data(), 9), 9u);  // the header alone
  std::size_t room = 0;
  // Offers the 10 bytes the payload still needs. PayloadReceived commits them, after which no room
  // is left, hence the nullptr below.
  std::uint8_t* space = inbox.PayloadSpace(room);
  ASSERT_EQ(room, 10u);
  EXPECT_FALSE(inbox.PieceHeaderFollows());  // a packet sent whole
  std::memcpy(space, message.data() + 9, 10);
  inbox.PayloadReceived(10);
  EXPECT_EQ(inbox.PayloadSpace(room), nullptr);
  EXPECT_EQ(Take(inbox, "bob"), "0123456789");

  // In pieces, the room is the rest of the piece under way.
  const auto pieces = InPieces("bob", 10, {"0123", "456789"});
  // Begin header plus the first piece header. Feeding one byte more delivers "0", leaving 3 of
  // that 4-byte piece.
  const std::size_t firstPiece = Begin("bob", 10).size() + qnet::kFixedHeaderSize;
  ASSERT_EQ(inbox.Feed(pieces.data(), firstPiece + 1), firstPiece + 1);
  space = inbox.PayloadSpace(room);
  ASSERT_EQ(room, 3u);
  // Only a piece header can follow a piece that leaves some of its packet
  // unannounced, so a reader may stop behind that header.
  EXPECT_TRUE(inbox.PieceHeaderFollows());
  std::memcpy(space, "123", 3);
  inbox.PayloadReceived(3);
  EXPECT_EQ(inbox.PayloadSpace(room), nullptr);
  EXPECT_TRUE(inbox.PieceHeaderFollows());
  // Skips the 4 bytes of the first piece and feeds only the second piece's header.
  ASSERT_EQ(inbox.Feed(pieces.data() + firstPiece + 4, qnet::kFixedHeaderSize), qnet::kFixedHeaderSize);
  EXPECT_FALSE(inbox.PieceHeaderFollows());  // the last piece is announced
  // The second piece's 6 bytes. No give-up piece follows, since 4 + 6 make the announced 10.
  const std::size_t rest = pieces.size() - firstPiece - 4 - qnet::kFixedHeaderSize;
  ASSERT_EQ(inbox.Feed(pieces.data() + firstPiece + 4 + qnet::kFixedHeaderSize, rest), rest);
  EXPECT_EQ(Take(inbox, "bob"), "0123456789");
}

TEST(WireTest, InboxChargesEveryPacketItsOverheadAndStopsAtItsBound) {
  // Room for three empty packets, overhead counted: a flood of them stops
  // being consumed at the fourth, and goes on once one is taken.
  PacketInbox inbox(3 * PacketInbox::kEntryOverhead);
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 5; ++i) Append(stream, Delivery("bob", ""));
  // The byte size of one empty delivery.
  const std::size_t one = stream.size() / 5;
  std::size_t taken = inbox.Feed(stream.data(), stream.size());
  EXPECT_EQ(inbox.Count("bob"), 3u);
  EXPECT_EQ(inbox.Charged(), 3 * PacketInbox::kEntryOverhead);
  EXPECT_TRUE(inbox.Full());
  // Four headers are read, but only three packets are stored; the fourth is held back until room
  // frees.
  EXPECT_EQ(taken, 4 * one);  // the fourth header is read, and its packet waits
  EXPECT_EQ(Take(inbox, "bob"), "");
  EXPECT_FALSE(inbox.Full());
  taken += inbox.Feed(stream.data() + taken, stream.size() - taken);
  // Taking one packet frees room: the pending fourth is stored (2 + 1 = 3), and the fifth header
  // is read and waits in turn.
  EXPECT_EQ(inbox.Count("bob"), 3u);
  EXPECT_TRUE(inbox.Full());
  EXPECT_EQ(taken, 5 * one);  // the fifth packet's header is read, and its packet waits for room
}

TEST(WireTest, InboxAlwaysTakesOnePacketWhenEmpty) {
  // The bound of 16 is below the 100 + kEntryOverhead this packet is charged. An empty inbox still
  // accepts it, so a packet larger than the bound can never wait forever.
  PacketInbox inbox(16);
  const auto message = Delivery("bob", std::string(100, 'x'));
  EXPECT_EQ(inbox.Feed(message.data(), message.size()), message.size());
  EXPECT_EQ(inbox.Count("bob"), 1u);
  EXPECT_EQ(inbox.Charged(), 100 + PacketInbox::kEntryOverhead);
}

TEST(WireTest, BrokenStreamsAreBrokenForGood) {
  const std::vector<std::vector<std::uint8_t>> broken{
      {0, 0, 0, 0, 4, 0},                    // no room for type and name length
      {0xff, 0xff, 0xff, 0x7f, 4, 0},        // far beyond the largest message
      {2, 0, 0, 0, 0, 0},                    // type 0
      {2, 0, 0, 0, 10, 0},                   // type past the last
      {4, 0, 0, 0, 6, 3, 'a', 'b'},          // name longer than the body
      {4, 0, 0, 0, 6, 2, 'a', '\0'},         // NUL inside the name
      Encode(MessageType::Data, "bob", "x"),  // what only a client sends
      Encode(MessageType::DataPiece, "", "x"),
      Encode(MessageType::Hello, "me", ""),
      Encode(MessageType::KeepAlive, "", ""),
      Encode(MessageType::Delivery, "", "x"),            // no source
      Begin("", 4),
      Encode(MessageType::Request, "bob", "x"),          // a request carries nothing
      Encode(MessageType::Welcome, "", "abc"),           // keep-alive time cut short
      Encode(MessageType::Refused, "", "why"),
      Joined(Begin("bob", 4), Delivery("bob", "x")),     // something between the pieces
      Joined(Begin("bob", 4), Encode(MessageType::DataPiece, "x", "x")),  // a piece with a name
      InPieces("bob", 4, {"abcde"}),                     // a piece past the packet's end
  };
  for (std::size_t i = 0; i < broken.size(); ++i) {
    // Each stream gets a fresh inbox. Once broken, even a valid delivery fed afterwards is neither
    // stored nor counted.
    PacketInbox inbox(1 << 20);
    inbox.Feed(broken[i].data(), broken[i].size());
    EXPECT_TRUE(inbox.Broken()) << i;
    const auto good = Delivery("x", "y");
    inbox.Feed(good.data(), good.size());
    EXPECT_TRUE(inbox.Broken()) << i;
    EXPECT_EQ(inbox.Count("x"), 0u) << i;
  }
}

TEST(WireTest, NamesAreOneToSixtyFourBytesWithoutNul) {
  EXPECT_TRUE(qnet::IsValidName("a"));
  // 64 bytes is the largest name; 65 is refused, like the empty name and a name with an inner NUL.
  EXPECT_TRUE(qnet::IsValidName(std::string(64, 'n')));
  EXPECT_FALSE(qnet::IsValidName(""));
  EXPECT_FALSE(qnet::IsValidName(std::string(65, 'n')));
  EXPECT_FALSE(qnet::IsValidName(std::string("a\0b", 3)));
}

std::string CongestionControl(int fd) {
  char name[32] = {};
  socklen_t size = sizeof name;
  // "<unknown>" marks a failed query.
  if (::getsockopt(fd, IPPROTO_TCP, TCP_CONGESTION, name, &size) != 0) return "<unknown>";
  // strnlen keeps the name within the returned size in case it is not NUL-terminated.
  return std::string(name, ::strnlen(name, size));
}

TEST(WireTest, LoopbackConnectionsAreNotPaced) {
  std::string error;
  std::uint16_t port = 0;
  // Port 0 asks for any free port; the chosen one comes back through port.
  int listener = qnet::ListenOn("127.0.0.1", 0, port, error);
  ASSERT_GE(listener, 0) << error;
  int client = qnet::ConnectTo(qnet::HostPort{"127.0.0.1", std::to_string(port)}, 5000, qnet::StopMark{});
  ASSERT_GE(client, 0);
  // Waits up to five seconds for the pending connection so that accept4 does not block.
  pollfd waiting{listener, POLLIN, 0};
  ASSERT_EQ(qnet::PollFor(&waiting, 1, 5000), 1);
  int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(accepted, 0);
  qnet::PreferUnpacedIfLocal(accepted);
  // The client socket gets no call here and must still report reno.
  EXPECT_EQ(CongestionControl(client), "reno");
  EXPECT_EQ(CongestionControl(accepted), "reno");

  // A socket without a peer keeps the system's choice.
  int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(unconnected, 0);
  const std::string systemChoice = CongestionControl(unconnected);
  qnet::PreferUnpacedIfLocal(unconnected);
  // PreferUnpacedIfLocal must leave a socket without a peer exactly as the system set it.
  EXPECT_EQ(CongestionControl(unconnected), systemChoice);
  // CloseSocket takes each descriptor's address.
  for (int* fd : {&listener, &client, &accepted, &unconnected}) qnet::CloseSocket(*fd);
}

// An IPv6 host must be bracketed, and the brackets are stripped from the result. The port must be
// plain decimal digits from 1 to 65535, so "+80", "0", "65536" and "123456" all fail.
TEST(WireTest, HostPortTexts) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    const char* port;
  } cases[] = {
      {"127.0.0.1:7077", true, "127.0.0.1", "7077"},
      {"relay.example:1", true, "relay.example", "1"},
      {"[::1]:65535", true, "::1", "65535"},
      {"localhost", false, "", ""},
      {"localhost:", false, "", ""},
      {":80", false, "", ""},
      {"[]:80", false, "", ""},
      {"[::1:80", false, "", ""},
      {"::1:80", false, "", ""},
      {"h:0", false, "", ""},
      {"h:65536", false, "", ""},
      {"h:+80", false, "", ""},
      {"h:123456", false, "", ""},
  };
  for (const auto& c : cases) {
    qnet::HostPort parsed;
    EXPECT_EQ(qnet::SplitHostPort(c.text, parsed), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(parsed.host, c.host);
      EXPECT_EQ(parsed.port, c.port);
    }
  }
}

TEST(WireTest, RelayCommandLine) {
  qnet::RelayConfig config;
  std::string error;
  EXPECT_EQ(qnet::ParseRelayOptions({}, config, error), qnet::OptionsResult::Run);
  EXPECT_EQ(config.bindAddress, "127.0.0.1");  // this machine only unless told otherwise
  EXPECT_EQ(config.port, 7077);

  // Both "--port 0" and "--bind=value" forms are accepted, and port 0 is valid here.
  EXPECT_EQ(qnet::ParseRelayOptions({"--port", "0", "--bind=0.0.0.0"}, config, error), qnet::OptionsResult::Run);
  EXPECT_EQ(config.port, 0);
  EXPECT_EQ(config.bindAddress, "0.0.0.0");
  EXPECT_EQ(qnet::ParseRelayOptions({"--port=65535"}, config, error), qnet::OptionsResult::Run);
  EXPECT_EQ(config.port, 65535);
  EXPECT_EQ(qnet::ParseRelayOptions({"-h"}, config, error), qnet::OptionsResult::ShowHelp);
  EXPECT_EQ(qnet::ParseRelayOptions({"--port", "99999"}, config, error), qnet::OptionsResult::Invalid);
  // The error text names the rejected value as it was given.
  EXPECT_EQ(error, "invalid port: 99999");
  EXPECT_EQ(qnet::ParseRelayOptions({"--bind"}, config, error), qnet::OptionsResult::Invalid);
  EXPECT_EQ(error, "missing value for --bind");
}

TEST(WireTest, RelayKeepAliveIsWholeSecondsFromOneToADay) {
  qnet::RelayConfig config;
  std::string error;
  // The default is 60 seconds.
  EXPECT_EQ(config.keepAliveMs, 60000);
  EXPECT_EQ(qnet::ParseRelayOptions({"--keep-alive", "2"}, config, error), qnet::OptionsResult::Run);
  // The option takes seconds, stored as milliseconds: 2 becomes 2000.
  EXPECT_EQ(config.keepAliveMs, 2000);
  EXPECT_EQ(qnet::ParseRelayOptions({"--keep-alive=86400"}, config, error), qnet::OptionsResult::Run);
  EXPECT_EQ(config.keepAliveMs, 86400000);
  // Anything outside 1 to 86400, a fraction, a sign, an empty text or a unit suffix is invalid.
  for (const char* text : {"0", "86401", "1.5", "-1", "", "1s", "123456"}) {
    EXPECT_EQ(qnet::ParseRelayOptions({"--keep-alive", text}, config, error), qnet::OptionsResult::Invalid) << text;
    EXPECT_EQ(error, std::string("invalid keep-alive time: ") + text);
  }
  // Rejected values leave the earlier setting of 86,400,000 in place.
  EXPECT_EQ(config.keepAliveMs, 86400000);
}

}  // namespace
