// The relay framing, address texts and the relay's command line.
#include <gtest/gtest.h>

#include <cstring>

#include "PacketInbox.h"
#include "QnetSocket.h"
#include "QnetWire.h"
#include "RelayOptions.h"

namespace {

using qnet::HeaderReader;
using qnet::MessageType;
using qnet::PacketInbox;

std::vector<std::uint8_t> Encode(MessageType type, const std::string& name, const std::string& payload) {
  std::vector<std::uint8_t> out(qnet::kMaxHeaderSize);
  out.resize(qnet::EncodeHeader(out.data(), type, name, payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A Delivery as the relay writes it: the packet, then the status byte.
std::vector<std::uint8_t> Delivery(const std::string& from, const std::string& packet,
                                   qnet::DeliveryStatus status = qnet::DeliveryStatus::Complete) {
  return Encode(MessageType::Delivery, from, packet + static_cast<char>(status));
}

std::vector<std::uint8_t> Welcome(std::uint32_t keepAliveMs) {
  std::string payload(4, '\0');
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
  EXPECT_EQ(reader.Wanted(), qnet::kLengthFieldSize);
  EXPECT_EQ(reader.Feed(message.data(), message.size()), 9u);
  ASSERT_EQ(reader.Status(), HeaderReader::State::Complete);
  EXPECT_EQ(reader.Header().type, MessageType::Data);
  EXPECT_EQ(reader.Header().name, "bob");
  EXPECT_EQ(reader.Header().payloadSize, 7u);
  EXPECT_EQ(reader.Feed(message.data(), message.size()), 0u);  // nothing more until restarted
  reader.Restart();
  EXPECT_EQ(reader.Status(), HeaderReader::State::NeedMore);
}

TEST(WireTest, InboxReassemblesAStreamCutIntoSingleBytes) {
  std::vector<std::uint8_t> stream = Welcome(1234);
  Append(stream, Delivery("bob", "payload"));
  Append(stream, Encode(MessageType::Request, "carol", ""));
  Append(stream, Delivery("bob", ""));
  Append(stream, Delivery("bob", "cut short", qnet::DeliveryStatus::Aborted));
  Append(stream, Delivery("bob", "last"));

  PacketInbox inbox(1 << 20);
  for (std::uint8_t byte : stream) ASSERT_EQ(inbox.Feed(&byte, 1), 1u);
  EXPECT_FALSE(inbox.Broken());
  EXPECT_EQ(inbox.GreetingSeen(), PacketInbox::Greeting::Welcome);
  EXPECT_EQ(inbox.KeepAliveMs(), 1234u);
  EXPECT_EQ(inbox.Arrivals(), 4u);  // the aborted packet never arrived
  EXPECT_EQ(inbox.Count("bob"), 3u);
  EXPECT_EQ(Take(inbox, "bob"), "payload");
  EXPECT_EQ(Take(inbox, "bob"), "");
  EXPECT_EQ(Take(inbox, "bob"), "last");
  EXPECT_EQ(Take(inbox, "bob"), "<none>");
  std::string asker;
  ASSERT_TRUE(inbox.TakeRequest(asker));
  EXPECT_EQ(asker, "carol");
  EXPECT_EQ(inbox.Charged(), 0u);
}

TEST(WireTest, InboxPayloadCanBeReceivedInPlace) {
  PacketInbox inbox(1 << 20);
  const auto message = Delivery("bob", "0123456789");
  ASSERT_EQ(inbox.Feed(message.data(), 9), 9u);  // the header alone
  std::size_t room = 0;
  std::uint8_t* space = inbox.PayloadSpace(room);
  ASSERT_EQ(room, 10u);
  std::memcpy(space, message.data() + 9, 10);
  inbox.PayloadReceived(10);
  EXPECT_EQ(inbox.PayloadSpace(room), nullptr);
  ASSERT_EQ(inbox.Feed(message.data() + 19, 1), 1u);
  EXPECT_EQ(Take(inbox, "bob"), "0123456789");
}

TEST(WireTest, InboxChargesEveryPacketItsOverheadAndStopsAtItsBound) {
  // Room for three empty packets, overhead counted: a flood of them stops
  // being consumed at the fourth, and goes on once one is taken.
  PacketInbox inbox(3 * PacketInbox::kEntryOverhead);
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 5; ++i) Append(stream, Delivery("bob", ""));
  const std::size_t one = stream.size() / 5;
  std::size_t taken = inbox.Feed(stream.data(), stream.size());
  EXPECT_EQ(inbox.Count("bob"), 3u);
  EXPECT_EQ(inbox.Charged(), 3 * PacketInbox::kEntryOverhead);
  EXPECT_TRUE(inbox.Full());
  EXPECT_LT(taken, 4 * one);
  EXPECT_EQ(Take(inbox, "bob"), "");
  EXPECT_FALSE(inbox.Full());
  taken += inbox.Feed(stream.data() + taken, stream.size() - taken);
  EXPECT_EQ(inbox.Count("bob"), 3u);
  EXPECT_TRUE(inbox.Full());
  EXPECT_EQ(taken, 4 * one + (one - 1));  // the fifth packet's header waits for room
}

TEST(WireTest, InboxAlwaysTakesOnePacketWhenEmpty) {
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
      {2, 0, 0, 0, 8, 0},                    // type past the last
      {4, 0, 0, 0, 6, 3, 'a', 'b'},          // name longer than the body
      {4, 0, 0, 0, 6, 2, 'a', '\0'},         // NUL inside the name
      Encode(MessageType::Data, "bob", "x"),  // what only a client sends
      Encode(MessageType::Hello, "me", ""),
      Encode(MessageType::KeepAlive, "", ""),
      Encode(MessageType::Delivery, "bob", ""),          // no status byte
      Encode(MessageType::Delivery, "", "x\1"),          // no source
      Encode(MessageType::Request, "bob", "x"),          // a request carries nothing
      Encode(MessageType::Welcome, "", "abc"),           // keep-alive time cut short
      Encode(MessageType::Refused, "", "why"),
      Delivery("bob", "x", static_cast<qnet::DeliveryStatus>(2)),
  };
  for (std::size_t i = 0; i < broken.size(); ++i) {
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
  EXPECT_TRUE(qnet::IsValidName(std::string(64, 'n')));
  EXPECT_FALSE(qnet::IsValidName(""));
  EXPECT_FALSE(qnet::IsValidName(std::string(65, 'n')));
  EXPECT_FALSE(qnet::IsValidName(std::string("a\0b", 3)));
}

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

  EXPECT_EQ(qnet::ParseRelayOptions({"--port", "0", "--bind=0.0.0.0"}, config, error), qnet::OptionsResult::Run);
  EXPECT_EQ(config.port, 0);
  EXPECT_EQ(config.bindAddress, "0.0.0.0");
  EXPECT_EQ(qnet::ParseRelayOptions({"--port=65535"}, config, error), qnet::OptionsResult::Run);
  EXPECT_EQ(config.port, 65535);
  EXPECT_EQ(qnet::ParseRelayOptions({"-h"}, config, error), qnet::OptionsResult::ShowHelp);
  EXPECT_EQ(qnet::ParseRelayOptions({"--port", "99999"}, config, error), qnet::OptionsResult::Invalid);
  EXPECT_EQ(error, "invalid port: 99999");
  EXPECT_EQ(qnet::ParseRelayOptions({"--bind"}, config, error), qnet::OptionsResult::Invalid);
  EXPECT_EQ(error, "missing value for --bind");
}

}  // namespace
