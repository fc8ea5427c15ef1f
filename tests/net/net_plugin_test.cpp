// olven2qnet against the fake network library placed beside this program.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "FakeQClient.h"
#include "PluginUnderTest.h"
#include "support/WaitFor.h"

namespace {

// The buffer the plug-in hands to ReadPacketFromClient, 1,048,576 bytes. After the 8-byte header
// of width and height it holds (1,048,576 − 8) / 4 = 262,142 float cells, so a frame of 262,143
// cells is the smallest one counted as too large below.
constexpr std::int32_t kReceiveBufferSize = 1048576;
// Packets are queued per peer name. Packets from kOtherPeer show that a receive for kPeer takes
// only packets from kPeer.
const char kPeer[] = "alice";
const char kOtherPeer[] = "bob";

// Resolves one entry of the fake library by path. dlopen on a path already loaded returns that
// same library, so every entry looked up here works on one shared fake state.
template <typename Proc>
Proc LoadFakeEntry(const char* name) {
  void* library = ::dlopen(FAKE_QCLIENT_PATH, RTLD_NOW | RTLD_LOCAL);
  auto entry = library == nullptr ? nullptr : reinterpret_cast<Proc>(::dlsym(library, name));
  if (entry == nullptr) {
    ADD_FAILURE() << "cannot load " << name << " from the fake network library " << FAKE_QCLIENT_PATH;
    // ADD_FAILURE only records the failure, so the process is aborted rather than handing a null
    // entry to a caller that would call it at once.
    std::abort();
  }
  return entry;
}

// Calls the fake's state entry and returns the object it points to, the record of library calls
// and queued packets that the tests read after each plug-in call.
FakeQClient& LoadFake() { return *LoadFakeEntry<FakeQClientStateProc>("FakeQClientState")(); }

class NetPluginTest : public ::testing::Test {
 protected:
  // One plug-in object for the whole process, built on first use, because its connection is meant
  // to outlive each test.
  static PluginUnderTest& Plugin() {
    static PluginUnderTest plugin;
    return plugin;
  }
  static FakeQClient& Fake() {
    static FakeQClient& fake = LoadFake();
    return fake;
  }
  // The poll count is read through its own entry; StopTest samples it while another thread is
  // inside a receive that keeps polling.
  static long FakePolls() {
    static const FakeQClientPollCountProc count = LoadFakeEntry<FakeQClientPollCountProc>("FakeQClientPollCount");
    return count();
  }

  // Open first, so a receive buffer exists. Then the run start, then the reset, so that a test's
  // own calls are the only ones in the fake's record.
  void SetUp() override {
    ASSERT_EQ(Plugin().Open(), 0);
    Plugin().StartSimRun();  // as a run would
    Fake().Reset();
  }
  // Some tests close and reopen the plug-in themselves; this close then ends whatever open is
  // current and must still return 0.
  void TearDown() override { EXPECT_EQ(Plugin().Close(), 0); }

  // Every connect costs a second, so the process connects once and keeps
  // the connection (the plug-in's connected flag outlives Olven_Close).
  static void EnsureConnected() {
    if (!sConnected) {
      // A test may have left a failing connect result behind, so success is set before the one
      // real connect.
      Fake().connectResult = 0;
      ASSERT_EQ(Plugin().Do(kConnect, "127.0.0.1:1", "me"), 0);
      sConnected = true;
    }
    // The reset drops the connect and its poll from the record, leaving the fake record empty when
    // a test begins.
    Fake().Reset();
  }
  // afterPolls holds the packet back for that many polls of the fake, which is how the tests make
  // a receive wait; the waiting tests then find at least that many polls.
  static void QueuePacket(const char* peer, std::vector<std::uint8_t> bytes, int afterPolls = 0) {
    Fake().incoming.push_back(FakeIncoming{peer, std::move(bytes), afterPolls});
  }

  // Whether the plug-in is thought connected. Tests that connect by hand set it themselves: true
  // after a success, false after the failed connect, so the next EnsureConnected connects again.
  static bool sConnected;
};

bool NetPluginTest::sConnected = false;

// The raw four bytes of the float in host order. memcpy copies the representation without a cast
// between pointer types.
std::vector<std::uint8_t> ValueBytes(float value) {
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// ---- connecting ----------------------------------------------------------

TEST_F(NetPluginTest, ConnectHandsOnItsArgumentsThenWaitsASecondAndPolls) {
  const char address[] = "127.0.0.1:7077";
  const char name[] = "me";
  int third = 3;
  int fourth = 4;
  const auto start = std::chrono::steady_clock::now();
  // The two extra pointers go in only to check that the connect hands on all four arguments
  // unchanged; args are compared by pointer, not by content.
  EXPECT_EQ(Plugin().Do(kConnect, address, name, &third, &fourth), 0);
  sConnected = true;

  ASSERT_EQ(Fake().calls.size(), 2u);
  const FakeCall& connect = Fake().calls[0];
  EXPECT_EQ(connect.entry, "Connect");
  EXPECT_EQ(connect.args[0], address);
  EXPECT_EQ(connect.args[1], name);
  EXPECT_EQ(connect.args[2], &third);
  EXPECT_EQ(connect.args[3], &fourth);
  const FakeCall& poll = Fake().calls[1];
  EXPECT_EQ(poll.entry, "PollNetwork");
  EXPECT_EQ(poll.number, 10);
  // The second between the connect and its poll is measured from the fake's own timestamps. The
  // check below measures it from the caller's side.
  EXPECT_GE(poll.at - connect.at, std::chrono::milliseconds(1000));
  EXPECT_GE(ElapsedSince(start), std::chrono::milliseconds(1000));
}

// A connect the library refuses still returns 0 from the plug-in, and still waits and polls. Every
// later operation then does nothing at all.
TEST_F(NetPluginTest, FailedConnectStillWaitsAndPollsThenEveryOperationIsIdle) {
  Fake().connectResult = 2;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Plugin().Do(kConnect, "127.0.0.1:1", "me"), 0);
  // Marked down so that the next test's EnsureConnected connects again instead of trusting a
  // connection that never came up.
  sConnected = false;
  EXPECT_GE(ElapsedSince(start), std::chrono::milliseconds(1000));
  ASSERT_EQ(Fake().calls.size(), 2u);
  EXPECT_EQ(Fake().calls[1].entry, "PollNetwork");
  EXPECT_EQ(Fake().calls[1].number, 10);

  Fake().Reset();
  // A packet is queued only to show that neither receive takes it: the queue still holds it at the
  // end, and cell and value keep their starting numbers.
  QueuePacket(kPeer, FrameBytes(1, 1, {5.0f}));
  const float one = 1.0f;
  float cell = 0.5f;
  float value = 0.25f;
  EXPECT_EQ(Plugin().Do(kPoll), 0);
  EXPECT_EQ(Plugin().Do(kSendFrame, &one, &one, &cell, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kSendValue, &value, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &one, &one, &cell, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kReceiveValue, &value, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kNone), 0);
  EXPECT_TRUE(Fake().calls.empty());
  EXPECT_EQ(Fake().incoming.size(), 1u);
  EXPECT_EQ(cell, 0.5f);
  EXPECT_EQ(value, 0.25f);
}

TEST_F(NetPluginTest, PollAsksTheLibraryToPollForTenMilliseconds) {
  EnsureConnected();
  EXPECT_EQ(Plugin().Do(kPoll), 0);
  ASSERT_EQ(Fake().calls.size(), 1u);
  EXPECT_EQ(Fake().calls[0].entry, "PollNetwork");
  EXPECT_EQ(Fake().calls[0].number, 10);
}

TEST_F(NetPluginTest, CodesOutsideZeroToSixReturnMinusOneAndDoNothing) {
  EnsureConnected();
  float value = 1.0f;
  // The arguments are all valid, so the -1 and the empty record come from the code alone. INT_MIN
  // and INT_MAX cover both ends of the range.
  for (int code : {-1, 7, 8, 100, INT_MIN, INT_MAX}) {
    EXPECT_EQ(Plugin().Do(code, &value, kPeer, &value, kPeer), -1) << code;
  }
  EXPECT_TRUE(Fake().calls.empty());
}

TEST_F(NetPluginTest, NoneAndTheRunHooksCallNothingInTheLibrary) {
  EnsureConnected();
  EXPECT_EQ(Plugin().Do(kNone), 0);
  Plugin().RunHooks();
  EXPECT_TRUE(Fake().calls.empty());
}

// ---- sending -------------------------------------------------------------

TEST_F(NetPluginTest, SendingATwoByThreeFramePollsOnceThenHandsOverThirtyTwoBytes) {
  EnsureConnected();
  const float width = 2.0f;
  const float height = 3.0f;
  // Zero, negative and large cells check that the floats are copied byte for byte. The packet is 8
  // header bytes plus 6 × 4 = 32 bytes.
  const std::vector<float> cells{1.5f, -2.0f, 3.25f, 0.0f, 1e6f, -7.5f};
  EXPECT_EQ(Plugin().Do(kSendFrame, &width, &height, cells.data(), kPeer), 0);

  ASSERT_EQ(Fake().calls.size(), 2u);
  EXPECT_EQ(Fake().calls[0].entry, "PollNetwork");
  EXPECT_EQ(Fake().calls[0].number, 10);
  const FakeCall& send = Fake().calls[1];
  EXPECT_EQ(send.entry, "SendPacketTo");
  EXPECT_EQ(send.number, 1);
  EXPECT_EQ(send.args[0], kPeer);
  EXPECT_EQ(send.packet, FrameBytes(2, 3, cells));
  EXPECT_EQ(send.packet.size(), 32u);
}

// status is the plug-in's expected return, with 1 for a refused frame. sent says whether a packet
// goes out. sentWidth and sentHeight are the header values after truncation.
struct SendShapeCase {
  float width;
  float height;
  int status;
  bool sent;
  std::int32_t sentWidth;
  std::int32_t sentHeight;
};

// Used by gtest to name a failing case by its shape instead of by raw bytes.
void PrintTo(const SendShapeCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class SendFrameShapeTest : public NetPluginTest, public ::testing::WithParamInterface<SendShapeCase> {};

TEST_P(SendFrameShapeTest, DimensionsAreTruncatedAndUnusableOrTooLargeOnesSendNothing) {
  EnsureConnected();
  const SendShapeCase& c = GetParam();
  // Room for the largest shape below, so that a plug-in that sent it would
  // fail the test rather than read past the cells.
  const std::vector<float> cells(2048 * 2048, 9.0f);
  EXPECT_EQ(Plugin().Do(kSendFrame, &c.width, &c.height, cells.data(), kPeer), c.status);
  // The 10 ms poll comes first, even for frames that are then refused.
  EXPECT_EQ(Fake().CallsTo("PollNetwork").size(), 1u);
  const auto sends = Fake().CallsTo("SendPacketTo");
  if (!c.sent) {
    EXPECT_TRUE(sends.empty());
    return;
  }
  ASSERT_EQ(sends.size(), 1u);
  // Every sent cell is 9, because the source holds nothing else; only the count of cells,
  // sentWidth × sentHeight, varies.
  const std::vector<float> expected(static_cast<std::size_t>(c.sentWidth) * c.sentHeight, 9.0f);
  EXPECT_EQ(sends[0]->packet, FrameBytes(c.sentWidth, c.sentHeight, expected));
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Worked shapes: 3.7 × 2.2 truncates to 3 × 2, and -0.5 truncates to 0, so the frame is accepted,
// while -1.0 stays negative and is refused. The largest packet is 16,777,216 bytes, and
// (16,777,216 − 8) / 4 = 4,194,302 cells. So 2048 × 2048 = 4,194,304 and 4,194,303 × 1 are both
// over the limit.
INSTANTIATE_TEST_SUITE_P(Shapes, SendFrameShapeTest,
                         ::testing::Values(SendShapeCase{3.7f, 2.2f, 0, true, 3, 2},      // truncated
                                           SendShapeCase{0.0f, 5.0f, 0, true, 0, 5},      // header alone
                                           SendShapeCase{4.0f, 0.0f, 0, true, 4, 0},      // header alone
                                           SendShapeCase{-0.5f, 2.0f, 0, true, 0, 2},     // toward zero
                                           // Refused in the status, like a frame too large.
                                           SendShapeCase{-1.0f, 2.0f, 1, false, 0, 0},    // negative
                                           SendShapeCase{2.0f, -3.0f, 1, false, 0, 0},    // negative
                                           SendShapeCase{kNaN, 2.0f, 1, false, 0, 0},     // not a number
                                           SendShapeCase{2.0f, -kInfinity, 1, false, 0, 0},
                                           // Past the largest packet (16 MiB with the header, 4,194,302
                                           // cells): refused in the status, the cells not even read.
                                           SendShapeCase{2048.0f, 2048.0f, 1, false, 0, 0},
                                           SendShapeCase{4194303.0f, 1.0f, 1, false, 0, 0},
                                           SendShapeCase{65536.0f, 65536.0f, 1, false, 0, 0},
                                           SendShapeCase{3e9f, 1.0f, 1, false, 0, 0},     // beyond int32
                                           SendShapeCase{kInfinity, 1.0f, 1, false, 0, 0}));

TEST_F(NetPluginTest, SendFrameWithoutItsArraysSendsNothing) {
  EnsureConnected();
  const float two = 2.0f;
  const float cells[4] = {};
  // Each of the three pointers is left null in turn. Every call still returns 0, and no packet
  // goes out.
  EXPECT_EQ(Plugin().Do(kSendFrame, nullptr, &two, cells, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kSendFrame, &two, nullptr, cells, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kSendFrame, &two, &two, nullptr, kPeer), 0);
  EXPECT_TRUE(Fake().CallsTo("SendPacketTo").empty());
}

TEST_F(NetPluginTest, SendingAValueHandsOverItsFourBytesWithoutPolling) {
  EnsureConnected();
  const float value = -123.456f;
  EXPECT_EQ(Plugin().Do(kSendValue, &value, kPeer), 0);
  // Exactly one call is recorded: unlike a frame, a value is sent with no poll before it.
  ASSERT_EQ(Fake().calls.size(), 1u);
  const FakeCall& send = Fake().calls[0];
  EXPECT_EQ(send.entry, "SendPacketTo");
  EXPECT_EQ(send.number, 1);
  EXPECT_EQ(send.args[0], kPeer);
  EXPECT_EQ(send.packet, ValueBytes(value));

  // A null value returns 0 and adds no call to the record.
  EXPECT_EQ(Plugin().Do(kSendValue, nullptr, kPeer), 0);
  EXPECT_EQ(Fake().calls.size(), 1u);
}

// ---- receiving frames ----------------------------------------------------

TEST_F(NetPluginTest, ReceivedFrameOfTheExpectedShapeFillsExactlyItsCells) {
  EnsureConnected();
  const std::vector<float> sent{1, 2, 3, 4, 5, 6};
  QueuePacket(kPeer, FrameBytes(2, 3, sent));
  const float width = 2.0f;
  const float height = 3.0f;
  // Two spare slots hold -1, so a write past width × height would show in the comparison below.
  std::vector<float> destination(8, -1.0f);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &width, &height, destination.data(), kPeer), 0);

  EXPECT_EQ(destination, (std::vector<float>{1, 2, 3, 4, 5, 6, -1, -1}));
  ASSERT_GE(Fake().calls.size(), 2u);
  EXPECT_EQ(Fake().calls[0].entry, "PollNetwork");
  EXPECT_EQ(Fake().calls[0].number, 1);
  const auto reads = Fake().CallsTo("ReadPacketFromClient");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0]->args[0], kPeer);
  // The read always offers the whole buffer, however small the frame it expects.
  EXPECT_EQ(reads[0]->number, kReceiveBufferSize);
}

TEST_F(NetPluginTest, ReceiveTakesFractionalDimensionsAsTruncated) {
  EnsureConnected();
  QueuePacket(kPeer, FrameBytes(3, 2, {1, 2, 3, 4, 5, 6}));
  const float width = 3.7f;
  const float height = 2.2f;
  std::vector<float> destination(6, 0.0f);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &width, &height, destination.data(), kPeer), 0);
  EXPECT_EQ(destination, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(NetPluginTest, ReceiveWaitsForAPacketFromThatPeerAndLeavesOthersQueued) {
  EnsureConnected();
  QueuePacket(kOtherPeer, FrameBytes(1, 1, {7.0f}));
  // The second packet is held back five polls, so the receive must skip bob's waiting packet and
  // keep polling.
  QueuePacket(kPeer, FrameBytes(1, 1, {8.0f}), 5);
  const float one = 1.0f;
  float destination = 0.0f;
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &one, &one, &destination, kPeer), 0);
  EXPECT_EQ(destination, 8.0f);
  // A poll of 1 ms before the first read, as before every receive, then
  // polls of 20 ms between the reads that found nothing: a packet ends each
  // at once, and a waiting script wakes 50 times a second.
  const auto polls = Fake().CallsTo("PollNetwork");
  ASSERT_GE(polls.size(), 5u);
  EXPECT_EQ(polls[0]->number, 1);
  for (std::size_t i = 1; i < polls.size(); ++i) EXPECT_EQ(polls[i]->number, 20);
  ASSERT_EQ(Fake().incoming.size(), 1u);
  // bob's packet is still queued: reads name their peer, so other peers' packets are left alone.
  EXPECT_EQ(Fake().incoming[0].peer, kOtherPeer);
}

TEST_F(NetPluginTest, FrameOfOtherDimensionsIsDroppedAfterThatOnePacket) {
  EnsureConnected();
  QueuePacket(kPeer, FrameBytes(3, 2, {1, 2, 3, 4, 5, 6}));
  // The second packet, which has the right shape, proves the receive returns after the first
  // packet instead of reading on until a match.
  QueuePacket(kPeer, FrameBytes(2, 3, {1, 2, 3, 4, 5, 6}));
  const float width = 2.0f;
  const float height = 3.0f;
  std::vector<float> destination(6, -1.0f);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &width, &height, destination.data(), kPeer), 0);
  EXPECT_EQ(destination, std::vector<float>(6, -1.0f));
  EXPECT_EQ(Fake().CallsTo("ReadPacketFromClient").size(), 1u);
  // One packet is left: the mismatched frame was taken and dropped, and the matching one still
  // waits.
  EXPECT_EQ(Fake().incoming.size(), 1u);
}

struct MalformedCase {
  const char* what;
  std::vector<std::uint8_t> packet;
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.what; }

class MalformedFrameTest : public NetPluginTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedFrameTest, IsConsumedWithoutTouchingTheDestination) {
  EnsureConnected();
  QueuePacket(kPeer, GetParam().packet);
  const float width = 2.0f;
  const float height = 3.0f;
  std::vector<float> destination(6, -1.0f);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &width, &height, destination.data(), kPeer), 0);
  EXPECT_EQ(destination, std::vector<float>(6, -1.0f));
  // The queue is empty afterwards, so each malformed packet was read once and thrown away rather
  // than left to block the peer's later packets.
  EXPECT_TRUE(Fake().incoming.empty());
}

// resize keeps the leading bytes. For example, 28 bytes of a 2 × 3 frame are the 8-byte header
// plus five of its six cells.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Packets, MalformedFrameTest,
    ::testing::Values(MalformedCase{"empty", {}},
                      MalformedCase{"width only", Truncated(FrameBytes(2, 3, {}), 4)},
                      MalformedCase{"one byte short of the header", Truncated(FrameBytes(2, 3, {}), 7)},
                      MalformedCase{"header alone", FrameBytes(2, 3, {})},
                      MalformedCase{"five of six cells", Truncated(FrameBytes(2, 3, {1, 2, 3, 4, 5, 6}), 28)},
                      MalformedCase{"one byte short", Truncated(FrameBytes(2, 3, {1, 2, 3, 4, 5, 6}), 31)},
                      MalformedCase{"negative shape", FrameBytes(-2, -3, {1, 2, 3, 4, 5, 6})}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) {
      // gtest parameter names may hold only letters, digits and underscores, so each space becomes
      // '_'.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

struct UnreceivableCase {
  float width;
  float height;
};

void PrintTo(const UnreceivableCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class UnreceivableFrameTest : public NetPluginTest, public ::testing::WithParamInterface<UnreceivableCase> {};

// Such a frame could never be copied whole; it is taken and dropped, so
// that the next receive gets the packet after it, not its remains.
TEST_P(UnreceivableFrameTest, TakesThePacketAndDropsIt) {
  EnsureConnected();
  // The 1 × 1 frame is what a receive of this shape takes and drops. The value after it must then
  // reach the next receive untouched.
  QueuePacket(kPeer, FrameBytes(1, 1, {1.0f}));
  QueuePacket(kPeer, ValueBytes(77.0f));
  float destination[4] = {-1, -1, -1, -1};
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &GetParam().width, &GetParam().height, destination, kPeer), 0);
  EXPECT_EQ(Fake().CallsTo("ReadPacketFromClient").size(), 1u);
  EXPECT_EQ(destination[0], -1.0f);
  float value = 0.0f;
  EXPECT_EQ(Plugin().Do(kReceiveValue, &value, kPeer), 0);
  EXPECT_EQ(value, 77.0f);
}

// 1024 × 1024 = 1,048,576 cells, four bytes each, far beyond the 262,142 the buffer holds. A
// negative or NaN dimension is unusable in any buffer.
INSTANTIATE_TEST_SUITE_P(Shapes, UnreceivableFrameTest,
                         ::testing::Values(UnreceivableCase{262143.0f, 1.0f},  // one cell beyond the buffer
                                           UnreceivableCase{1024.0f, 1024.0f},
                                           UnreceivableCase{65536.0f, 65536.0f},  // overflows 32 bits
                                           UnreceivableCase{-1.0f, 1.0f},
                                           UnreceivableCase{1.0f, kNaN}));

TEST_F(NetPluginTest, FrameLargerThanTheBufferIsTakenCutAndDropped) {
  EnsureConnected();
  // 262,143 cells: one more than the receive buffer holds.
  QueuePacket(kPeer, FrameBytes(262143, 1, std::vector<float>(262143, 2.0f)));
  QueuePacket(kPeer, ValueBytes(77.0f));
  const float width = 262143.0f;
  const float height = 1.0f;
  // The destination is large enough for the whole frame, so only the plug-in's own buffer limit
  // keeps cells out of it.
  std::vector<float> destination(262143, -1.0f);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &width, &height, destination.data(), kPeer), 0);
  EXPECT_EQ(destination[0], -1.0f);
  const auto reads = Fake().CallsTo("ReadPacketFromClient");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0]->number, kReceiveBufferSize);  // no byte past the buffer
  float value = 0.0f;
  EXPECT_EQ(Plugin().Do(kReceiveValue, &value, kPeer), 0);
  // The value after the cut frame arrives intact, so no leftover bytes of the large frame were
  // taken for it.
  EXPECT_EQ(value, 77.0f);
}

TEST_F(NetPluginTest, TheLargestFrameThatFitsTheBufferArrivesWhole) {
  EnsureConnected();
  const std::int32_t width = 131071;  // x 2 = 262,142 cells, 8 + 4 x cells = 1 MiB
  std::vector<float> cells(2 * width);
  // Each cell holds its own index, so a shift, a gap or a reordering would change the comparison.
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<float>(i);
  QueuePacket(kPeer, FrameBytes(width, 2, cells));
  const float w = static_cast<float>(width);
  const float h = 2.0f;
  std::vector<float> destination(cells.size(), -1.0f);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &w, &h, destination.data(), kPeer), 0);
  EXPECT_EQ(destination, cells);
}

TEST_F(NetPluginTest, ReceiveFrameWithoutItsArraysTakesNothing) {
  EnsureConnected();
  QueuePacket(kPeer, FrameBytes(1, 1, {1.0f}));
  const float one = 1.0f;
  float destination = 0.0f;
  EXPECT_EQ(Plugin().Do(kReceiveFrame, nullptr, &one, &destination, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &one, &one, nullptr, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kReceiveValue, nullptr, kPeer), 0);
  // The packet is still queued after all three calls, so none of them read from the library.
  EXPECT_EQ(Fake().incoming.size(), 1u);
}

// ---- receiving values ----------------------------------------------------

TEST_F(NetPluginTest, ReceiveValueTakesTheFirstFourBytesOfWhateverArrives) {
  EnsureConnected();
  QueuePacket(kPeer, ValueBytes(42.5f));
  // A 7 × 9 frame whose leading four bytes are its width, the int32 value 7.
  QueuePacket(kPeer, FrameBytes(7, 9, std::vector<float>(63, 1.0f)));
  float value = 0.0f;
  EXPECT_EQ(Plugin().Do(kReceiveValue, &value, kPeer), 0);
  EXPECT_EQ(value, 42.5f);
  EXPECT_EQ(Plugin().Do(kReceiveValue, &value, kPeer), 0);
  // The bytes are compared as an integer, because int 7 read as a float is a tiny denormal that is
  // awkward to state as a float.
  std::int32_t bits;
  std::memcpy(&bits, &value, 4);
  EXPECT_EQ(bits, 7);  // the frame's width, byte for byte
  const auto reads = Fake().CallsTo("ReadPacketFromClient");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0]->args[0], kPeer);
}

TEST_F(NetPluginTest, ValuePacketShorterThanAFloatIsConsumedAndIgnored) {
  EnsureConnected();
  QueuePacket(kPeer, {0x01, 0x02, 0x03});
  float value = 3.0f;
  // The three bytes are taken from the queue (it ends empty), but fewer than four bytes never
  // reach value.
  EXPECT_EQ(Plugin().Do(kReceiveValue, &value, kPeer), 0);
  EXPECT_EQ(value, 3.0f);
  EXPECT_TRUE(Fake().incoming.empty());
}

// ---- stopping ------------------------------------------------------------

struct StopCase {
  const char* name;
  // The plug-in member that ends waits in progress, called here through a member pointer so one
  // test serves both entry points.
  void (PluginUnderTest::*stop)();
  void (PluginUnderTest::*start)();
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopTest : public NetPluginTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, EndsAWaitingReceiveFromAnotherThreadAndNothingLater) {
  EnsureConnected();
  float value = 5.0f;
  std::atomic<bool> returned{false};
  // Baseline taken before the thread starts, so only polls made by this receive count toward the
  // wait below.
  const long pollsBefore = FakePolls();
  std::thread receiver([&] {
    Plugin().Do(kReceiveValue, &value, kPeer);
    returned = true;
  });
  // A few polls: the receive waits for its packet.
  EXPECT_TRUE(WaitUntil([&] { return FakePolls() > pollsBefore + 2; })) << "the receive never polled the network";
  // Still inside the receive: no packet for kPeer was queued, so it keeps polling until stopped.
  EXPECT_FALSE(returned.load());
  // Keeps calling the stop until the receiver reports it has returned, since nothing tells when
  // the receive has begun waiting.
  StopUntilReturned([this] { (Plugin().*GetParam().stop)(); }, returned, "a receive waiting for its packet");
  receiver.join();
  // A stopped receive writes nothing into its destination.
  EXPECT_EQ(value, 5.0f);

  // The calls after it, with no start before them as a Step makes them,
  // wait as usual: a receive for its packet ...
  Fake().Reset();
  QueuePacket(kPeer, ValueBytes(3.0f), 5);
  EXPECT_EQ(Plugin().Do(kReceiveValue, &value, kPeer), 0);
  EXPECT_EQ(value, 3.0f);
  // Five or more polls show this receive waited through the held-back packet, so the earlier stop
  // did not leave later waits ended at once.
  EXPECT_GE(Fake().CallsTo("PollNetwork").size(), 5u);

  // ... and a connect for its second, keeping the connection.
  const auto later = std::chrono::steady_clock::now();
  EXPECT_EQ(Plugin().Do(kConnect, "127.0.0.1:1", "me"), 0);
  // The connect still pays its full second after the stop. The send after it shows the connection
  // is kept.
  EXPECT_GE(ElapsedSince(later), std::chrono::milliseconds(1000));
  const float sent = 4.0f;
  EXPECT_EQ(Plugin().Do(kSendValue, &sent, kPeer), 0);
  EXPECT_EQ(Fake().CallsTo("SendPacketTo").size(), 1u);
}

// The stop cases are named after their entry points so each shows up by name in the test list.
INSTANTIATE_TEST_SUITE_P(EntryPoints, StopTest,
                         ::testing::Values(StopCase{"thread", &PluginUnderTest::StopThreadRun,
                                                    &PluginUnderTest::StartThreadRun},
                                           StopCase{"sim", &PluginUnderTest::StopSimRun,
                                                    &PluginUnderTest::StartSimRun}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// ---- receive buffer lifetime ---------------------------------------------

TEST_F(NetPluginTest, WithoutAReceiveBufferReceivesReturnAtOnceAndTheConnectionSurvives) {
  EnsureConnected();
  // Closing drops the receive buffer but not the connection flag, so both receives return 0 at
  // once without a single library call.
  EXPECT_EQ(Plugin().Close(), 0);
  QueuePacket(kPeer, FrameBytes(1, 1, {5.0f}));
  const float one = 1.0f;
  float destination = 0.0f;
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &one, &one, &destination, kPeer), 0);
  EXPECT_EQ(Plugin().Do(kReceiveValue, &destination, kPeer), 0);
  EXPECT_TRUE(Fake().calls.empty());
  EXPECT_EQ(destination, 0.0f);

  // A later open (twice: the second must not lose the first buffer) finds
  // the connection still marked up: no new connect is needed.
  ASSERT_EQ(Plugin().Open(), 0);
  ASSERT_EQ(Plugin().Open(), 0);
  EXPECT_EQ(Plugin().Do(kReceiveFrame, &one, &one, &destination, kPeer), 0);
  // The packet queued before the reopen arrives now, and no Connect was recorded, so the
  // connection kept from before is used.
  EXPECT_EQ(destination, 5.0f);
  EXPECT_TRUE(Fake().CallsTo("Connect").empty());
}

}  // namespace
