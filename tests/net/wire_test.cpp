// The relay framing, address texts and the relay's command line.
#include <gtest/gtest.h>

#include "QnetSocket.h"
#include "QnetWire.h"
#include "RelayOptions.h"

namespace {

using qnet::Message;
using qnet::MessageReader;
using qnet::MessageType;

std::vector<std::uint8_t> Encode(MessageType type, const std::string& name, const std::string& payload) {
  std::vector<std::uint8_t> out;
  qnet::AppendMessage(out, type, name, payload.data(), payload.size());
  return out;
}

TEST(WireTest, MessagesSurviveAStreamCutIntoSingleBytes) {
  std::vector<std::uint8_t> stream = Encode(MessageType::Data, "bob", "payload");
  const auto second = Encode(MessageType::Request, "carol", "");
  stream.insert(stream.end(), second.begin(), second.end());
  EXPECT_EQ(Encode(MessageType::Data, "bob", "payload").size(), 4u + 2 + 3 + 7);

  MessageReader reader;
  std::vector<Message> got;
  Message message;
  for (std::uint8_t byte : stream) {
    reader.Feed(&byte, 1);
    while (true) {
      const auto result = reader.Next(message);
      ASSERT_NE(result, MessageReader::Result::Malformed);
      if (result == MessageReader::Result::NeedMore) break;
      got.push_back(message);
    }
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, MessageType::Data);
  EXPECT_EQ(got[0].name, "bob");
  EXPECT_EQ(std::string(got[0].payload.begin(), got[0].payload.end()), "payload");
  EXPECT_EQ(got[1].type, MessageType::Request);
  EXPECT_EQ(got[1].name, "carol");
  EXPECT_TRUE(got[1].payload.empty());
  EXPECT_EQ(reader.Buffered(), 0u);
}

TEST(WireTest, BrokenHeadersAreMalformedForGood) {
  const std::vector<std::vector<std::uint8_t>> broken{
      {0, 0, 0, 0},                    // no room for type and name length
      {0xff, 0xff, 0xff, 0x7f},        // far beyond the largest message
      {2, 0, 0, 0, 0, 0},              // type 0
      {2, 0, 0, 0, 6, 0},              // type past the last
      {4, 0, 0, 0, 4, 3, 'a', 'b'},    // name longer than the body
      {4, 0, 0, 0, 4, 2, 'a', '\0'},   // NUL inside the name
  };
  for (const auto& bytes : broken) {
    MessageReader reader;
    reader.Feed(bytes.data(), bytes.size());
    Message message;
    EXPECT_EQ(reader.Next(message), MessageReader::Result::Malformed) << bytes.size();
    const auto good = Encode(MessageType::Data, "x", "y");
    reader.Feed(good.data(), good.size());
    EXPECT_EQ(reader.Next(message), MessageReader::Result::Malformed);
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
