#include "NetOperations.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

#include "NetPackets.h"
#include "NetState.h"

namespace {

constexpr std::chrono::milliseconds kSettleAfterConnect(1000);
// PollNetwork's argument after a connect, on a poll and before a frame is
// sent; and inside the receive waits.
constexpr std::int32_t kRegularPollMs = 10;
constexpr std::int32_t kWaitingPollMs = 1;
constexpr std::size_t kLargestSentPacket = std::numeric_limits<std::int32_t>::max();

bool Stopped() { return Net().stop.raised.load(); }

// Sleeps for span, or less when the simulation stops meanwhile.
void SleepUnlessStopped(std::chrono::milliseconds span) {
  constexpr std::chrono::milliseconds kSlice(10);
  const auto end = std::chrono::steady_clock::now() + span;
  for (auto now = std::chrono::steady_clock::now(); now < end && !Stopped(); now = std::chrono::steady_clock::now())
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kSlice, end - now));
}

void Connect(void* a1, void* a2, void* a3, void* a4) {
  NetState& net = Net();
  const QClientBinding& q = net.qclient;
  if (!net.loaded || q.Connect == nullptr || q.PollNetwork == nullptr) return;
  net.connected = q.Connect(a1, a2, a3, a4) == 0;
  SleepUnlessStopped(kSettleAfterConnect);
  q.PollNetwork(kRegularPollMs);
}

void Poll() {
  const NetState& net = Net();
  if (net.connected && net.qclient.PollNetwork != nullptr) net.qclient.PollNetwork(kRegularPollMs);
}

void SendFrame(void* widthArg, void* heightArg, void* cells, void* peer) {
  const NetState& net = Net();
  const QClientBinding& q = net.qclient;
  if (!net.connected || q.PollNetwork == nullptr || q.SendPacketTo == nullptr) return;
  q.PollNetwork(kRegularPollMs);
  FrameShape shape;
  if (!ShapeFromArguments(widthArg, heightArg, kLargestSentPacket, shape)) return;
  if (shape.cells > 0 && cells == nullptr) return;
  const auto packet = BuildFramePacket(shape, cells);
  if (packet) q.SendPacketTo(packet.get(), static_cast<std::int32_t>(shape.PacketSize()), 1, peer);
}

void SendValue(void* value, void* peer) {
  const NetState& net = Net();
  if (!net.connected || net.qclient.SendPacketTo == nullptr || value == nullptr) return;
  std::uint8_t packet[kValuePacketSize];
  std::memcpy(packet, value, kValuePacketSize);
  net.qclient.SendPacketTo(packet, kValuePacketSize, 1, peer);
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
bool AwaitPacket(const NetState& net, void* peer, std::int32_t& length) {
  const QClientBinding& q = net.qclient;
  q.PollNetwork(kWaitingPollMs);
  for (;;) {
    length = kReceiveBufferSize;
    if (q.ReadPacketFromClient(peer, net.receiveBuffer.get(), &length)) return true;
    if (Stopped()) return false;
    q.PollNetwork(kWaitingPollMs);
  }
}

void ReceiveFrame(void* widthArg, void* heightArg, void* destination, void* peer) {
  const NetState& net = Net();
  if (!CanReceive(net) || widthArg == nullptr || heightArg == nullptr || destination == nullptr) return;
  std::int32_t length;
  if (!AwaitPacket(net, peer, length)) return;
  // A frame larger than the receive buffer (more than 262,142 cells) cannot
  // be copied whole: it has been taken all the same, so that it does not
  // stand before the packets after it, and is dropped here.
  FrameShape shape;
  if (!ShapeFromArguments(widthArg, heightArg, kReceiveBufferSize, shape)) return;
  if (length < static_cast<std::int32_t>(kFrameHeaderSize)) return;
  std::int32_t width;
  std::int32_t height;
  ReadFrameHeader(net.receiveBuffer.get(), width, height);
  if (width != shape.width || height != shape.height) return;
  if (static_cast<std::size_t>(length) < shape.PacketSize()) return;  // fewer cells than announced
  if (shape.cells > 0)
    std::memcpy(destination, net.receiveBuffer.get() + kFrameHeaderSize, kCellSize * shape.cells);
}

void ReceiveValue(void* destination, void* peer) {
  const NetState& net = Net();
  if (!CanReceive(net) || destination == nullptr) return;
  std::int32_t length;
  if (AwaitPacket(net, peer, length) && length >= static_cast<std::int32_t>(kValuePacketSize))
    std::memcpy(destination, net.receiveBuffer.get(), kValuePacketSize);
}

}  // namespace

void SetStopped(bool stopped) {
  StopSignal& stop = Net().stop;
  stop.raised.store(stopped);
  if (const QClientInterruptWaitsProc interruptWaits = stop.interruptWaits.load())
    interruptWaits(stopped ? 1 : 0);
}

int DoNetOperation(int operation, void* a1, void* a2, void* a3, void* a4) {
  switch (operation) {
    case NetConnect:
      Connect(a1, a2, a3, a4);
      return 0;
    case NetPoll:
      Poll();
      return 0;
    case NetSendFrame:
      SendFrame(a1, a2, a3, a4);
      return 0;
    case NetSendValue:
      SendValue(a1, a2);
      return 0;
    case NetReceiveFrame:
      ReceiveFrame(a1, a2, a3, a4);
      return 0;
    case NetReceiveValue:
      ReceiveValue(a1, a2);
      return 0;
    case NetNone:
      return 0;
    default:
      return -1;
  }
}
