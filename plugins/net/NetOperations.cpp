#include "NetOperations.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "NetPackets.h"
#include "NetState.h"

namespace {

constexpr std::chrono::milliseconds kSettleAfterConnect(1000);
// PollNetwork's argument after a connect, on a poll and before a frame is
// sent; before a receive's first read; and between its reads that found
// nothing. A packet ends a poll at once, so the last only sets how often a
// waiting script wakes: 50 times a second, which costs little of a core
// where a thousand would not.
constexpr std::int32_t kRegularPollMs = 10;
constexpr std::int32_t kFirstReceivePollMs = 1;
constexpr std::int32_t kIdleReceivePollMs = 20;

// The operation in progress, by its stop mark.
using Operation = StopSignal::Mark;

// The library's calls on behalf of an operation. The forms that carry the
// operation's stop count, when the library has them, end their waits on any
// stop after the operation began, also one that landed before the call
// (while a frame packet was built, say); the plain forms count only the
// stops after the call itself began.
template <typename SinceForm>
bool CarriesStops(const QClientBinding& q, SinceForm sinceForm) {
  return q.StopCount != nullptr && sinceForm != nullptr;
}

int ConnectFor(const Operation& operation, const QClientBinding& q, void* a1, void* a2, void* a3, void* a4) {
  if (CarriesStops(q, q.ConnectSince))
    return q.ConnectSince(a1, a2, a3, a4, operation.libraryStops);
  return q.Connect(a1, a2, a3, a4);
}

void PollFor(const Operation& operation, const QClientBinding& q, std::int32_t ms) {
  if (CarriesStops(q, q.PollNetworkSince))
    q.PollNetworkSince(ms, operation.libraryStops);
  else
    q.PollNetwork(ms);
}

void SendFor(const Operation& operation, const QClientBinding& q, const void* packet, std::int32_t length,
             const void* peer) {
  if (CarriesStops(q, q.SendPacketToSince))
    q.SendPacketToSince(packet, length, 1, peer, operation.libraryStops);
  else
    q.SendPacketTo(packet, length, 1, peer);
}

// Sleeps for span, or less when the simulation stops meanwhile.
void SleepUnlessStopped(const Operation& operation, std::chrono::milliseconds span) {
  constexpr std::chrono::milliseconds kSlice(10);
  const auto end = std::chrono::steady_clock::now() + span;
  for (auto now = std::chrono::steady_clock::now(); now < end && !operation.Stopped();
       now = std::chrono::steady_clock::now())
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kSlice, end - now));
}

void Connect(const Operation& operation, void* a1, void* a2, void* a3, void* a4) {
  NetState& net = Net();
  const QClientBinding& q = net.qclient;
  if (!net.loaded || q.Connect == nullptr || q.PollNetwork == nullptr) return;
  net.connected = ConnectFor(operation, q, a1, a2, a3, a4) == 0;
  SleepUnlessStopped(operation, kSettleAfterConnect);
  PollFor(operation, q, kRegularPollMs);
}

void Poll(const Operation& operation) {
  const NetState& net = Net();
  if (net.connected && net.qclient.PollNetwork != nullptr) PollFor(operation, net.qclient, kRegularPollMs);
}

// The status of the operation: kFrameNotSent or 0.
int SendFrame(const Operation& operation, void* widthArg, void* heightArg, void* cells, void* peer) {
  const NetState& net = Net();
  const QClientBinding& q = net.qclient;
  if (!net.connected || q.PollNetwork == nullptr || q.SendPacketTo == nullptr) return 0;
  PollFor(operation, q, kRegularPollMs);
  FrameShape shape;
  const ShapeCheck check = ShapeFromArguments(widthArg, heightArg, QCLIENT_MAX_PACKET_SIZE, shape);
  // A script learns that its frame went nowhere, whether too large or of
  // no usable size.
  if (check == ShapeCheck::kTooLarge || check == ShapeCheck::kUnusable) return kFrameNotSent;
  if (check != ShapeCheck::kFits || (shape.cells > 0 && cells == nullptr)) return 0;
  // A stop during the poll ends the operation before its send begins.
  if (operation.Stopped()) return 0;
  const auto packet = BuildFramePacket(shape, cells);
  if (packet) SendFor(operation, q, packet.get(), static_cast<std::int32_t>(shape.PacketSize()), peer);
  return 0;
}

void SendValue(const Operation& operation, void* value, void* peer) {
  const NetState& net = Net();
  if (!net.connected || net.qclient.SendPacketTo == nullptr || value == nullptr) return;
  std::uint8_t packet[kValuePacketSize];
  std::memcpy(packet, value, kValuePacketSize);
  SendFor(operation, net.qclient, packet, kValuePacketSize, peer);
}

bool CanReceive(const NetState& net) {
  return net.connected && net.receiveBuffer && net.qclient.PollNetwork != nullptr &&
         net.qclient.ReadPacketFromClient != nullptr;
}

// Waits until a packet from peer is in the receive buffer, and sets length
// to the length the library reports for it; false when the simulation
// stopped first. The length word tells the library how much room there is,
// so it never writes past the buffer: a larger packet is cut short there
// and still taken off the queue.
bool AwaitPacket(const Operation& operation, const NetState& net, void* peer, std::int32_t& length) {
  const QClientBinding& q = net.qclient;
  PollFor(operation, q, kFirstReceivePollMs);
  for (;;) {
    length = kReceiveBufferSize;
    if (q.ReadPacketFromClient(peer, net.receiveBuffer.get(), &length)) return true;
    if (operation.Stopped()) return false;
    PollFor(operation, q, kIdleReceivePollMs);
  }
}

void ReceiveFrame(const Operation& operation, void* widthArg, void* heightArg, void* destination, void* peer) {
  const NetState& net = Net();
  if (!CanReceive(net) || widthArg == nullptr || heightArg == nullptr || destination == nullptr) return;
  std::int32_t length;
  if (!AwaitPacket(operation, net, peer, length)) return;
  // A frame larger than the receive buffer (more than 262,142 cells) cannot
  // be copied whole: it has been taken all the same, so that it does not
  // stand before the packets after it, and is dropped here.
  FrameShape shape;
  if (ShapeFromArguments(widthArg, heightArg, kReceiveBufferSize, shape) != ShapeCheck::kFits) return;
  if (length < static_cast<std::int32_t>(kFrameHeaderSize)) return;
  std::int32_t width;
  std::int32_t height;
  ReadFrameHeader(net.receiveBuffer.get(), width, height);
  if (width != shape.width || height != shape.height) return;
  if (static_cast<std::size_t>(length) < shape.PacketSize()) return;  // fewer cells than announced
  if (shape.cells > 0)
    std::memcpy(destination, net.receiveBuffer.get() + kFrameHeaderSize, kCellSize * shape.cells);
}

void ReceiveValue(const Operation& operation, void* destination, void* peer) {
  const NetState& net = Net();
  if (!CanReceive(net) || destination == nullptr) return;
  std::int32_t length;
  if (AwaitPacket(operation, net, peer, length) && length >= static_cast<std::int32_t>(kValuePacketSize))
    std::memcpy(destination, net.receiveBuffer.get(), kValuePacketSize);
}

}  // namespace

void StopWaits() { Net().stop.Stop(); }

int DoNetOperation(int code, void* a1, void* a2, void* a3, void* a4) {
  // A stop from now on ends this operation's waits; one that came before
  // belongs to calls that have returned.
  const Operation operation = Net().stop.Begin();
  switch (code) {
    case NetConnect:
      Connect(operation, a1, a2, a3, a4);
      return 0;
    case NetPoll:
      Poll(operation);
      return 0;
    case NetSendFrame:
      return SendFrame(operation, a1, a2, a3, a4);
    case NetSendValue:
      SendValue(operation, a1, a2);
      return 0;
    case NetReceiveFrame:
      ReceiveFrame(operation, a1, a2, a3, a4);
      return 0;
    case NetReceiveValue:
      ReceiveValue(operation, a1, a2);
      return 0;
    case NetNone:
      return 0;
    default:
      return -1;
  }
}
