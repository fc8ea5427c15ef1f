// One client connection to qnet-relay, with the packets received so far
// kept in one queue per sending peer. Data moves only inside the calls
// below, on the caller's thread; one small thread of the client's own only
// tells the relay now and then that the client is still there, so that a
// script may sit between calls for as long as it likes.
#ifndef OLVEN_QCLIENT_QNETCLIENT_H
#define OLVEN_QCLIENT_QNETCLIENT_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "OutgoingMessage.h"
#include "PacketInbox.h"
#include "QnetSocket.h"
#include "QnetWire.h"

namespace qnet {

enum ConnectResult : int {
  kConnected = 0,
  kInvalidArguments = 1,  // address or name unusable
  kUnreachable = 2,       // no relay answered at that address
  kNotAccepted = 3,       // the relay refused the name or did not answer
};

class QnetClient {
 public:
  // Everything received and not yet taken, bookkeeping included. Past it
  // the client stops reading, and the relay holds the senders back.
  static constexpr std::size_t kMaxQueuedBytes = 32u * 1024u * 1024u;
  static constexpr int kConnectTimeoutMs = 5000;

  QnetClient() = default;
  QnetClient(const QnetClient&) = delete;
  QnetClient& operator=(const QnetClient&) = delete;
  ~QnetClient();

  // Connects to the relay at "host:port" under name; an existing connection
  // is closed first.
  ConnectResult Connect(const std::string& address, const std::string& name) {
    return Connect(address, name, BeginCall());
  }
  // The waiting calls take, in this form, the mark of the caller's operation
  // that they belong to (MarkSince), so that a stop after the operation
  // began ends their waits even when it came before the call.
  ConnectResult Connect(const std::string& address, const std::string& name, const StopMark& operation);
  void Disconnect();
  bool IsConnected() const { return fd_ >= 0; }

  // Takes in what has arrived, waiting up to timeoutMs for a whole packet or
  // request (sleeping that long while not connected); one that arrives ends
  // the wait at once.
  void Poll(int timeoutMs) { Poll(timeoutMs, BeginCall()); }
  void Poll(int timeoutMs, const StopMark& operation);

  // Hands one packet to the relay for peer; returns once the system has
  // taken all of it, waiting as long as the relay holds this sender back.
  // False when the packet or peer name is out of bounds, the connection is
  // lost, or the wait was interrupted. A packet interrupted after it had
  // begun on the wire is ended at once: one sent in pieces never arrives
  // (its receiver drops it as aborted), a smaller one still arrives whole;
  // one that had not begun is not sent.
  bool Send(const std::string& peer, const void* data, std::size_t size) {
    return Send(peer, data, size, BeginCall());
  }
  bool Send(const std::string& peer, const void* data, std::size_t size, const StopMark& operation);
  bool SendRequest(const std::string& peer);

  // Takes the oldest packet from peer: copies at most capacity bytes into
  // buffer and sets size to the packet's whole length.
  bool TakePacket(const std::string& peer, void* buffer, std::size_t capacity, std::size_t& size);
  std::size_t CountPackets(const std::string& peer) const { return inbox_.Count(peer); }
  void ClearPackets() { inbox_.Clear(); }
  // Takes the name of the oldest peer that asked for data.
  bool TakeRequest(std::string& peer) { return inbox_.TakeRequest(peer); }
  std::size_t QueuedBytes() const { return inbox_.Charged(); }

  // The one call that may come from any thread: the waits of the calls
  // above that are in progress end within kInterruptCheckMs. Calls that
  // begin after it wait as usual.
  void InterruptWaits() { stops_.fetch_add(1); }
  // The calls of InterruptWaits so far, taken as an operation begins; the
  // mark of that operation.
  std::uint64_t StopCount() const { return stops_.load(); }
  StopMark MarkSince(std::uint64_t stopCount) const { return StopMark{&stops_, stopCount}; }

 private:
  // The sending half of the connection. The caller's thread and the
  // keep-alive thread both write to the socket, each only with the mutex
  // held; underWay tells the keep-alive thread to keep off while a message
  // is half written and its writer waits for room without the mutex. The
  // keep-alive thread also pushes out the leftover whenever no call is
  // writing.
  struct SendSide {
    std::mutex mutex;
    std::condition_variable wake;          // ends the keep-alive thread's pauses
    std::vector<std::uint8_t> leftover;    // the unwritten end of an interrupted message
    std::size_t leftoverSent = 0;
    bool underWay = false;
    bool stopKeepAlive = false;
    std::chrono::steady_clock::time_point lastWrite;
  };

  // The mark of a call that begins now: a stop after it ends its waits.
  StopMark BeginCall() const { return MarkSince(StopCount()); }
  bool Write(MessageType type, std::string_view name, const void* payload, std::size_t size,
             const StopMark& call);
  // Ends a message whose writing a stop cut short after written bytes: what
  // keeps the stream in step becomes the leftover, and the keep-alive
  // thread is woken to push it out. Needs send_.mutex held.
  void GiveUp(const OutgoingMessage& message, std::size_t written);
  // Waits a little, without send_.mutex, for room in the socket and writes
  // what it takes of the leftover; false when the connection failed.
  bool PushLeftover(std::unique_lock<std::mutex>& lock);
  // Writes the leftover; with wait, until it is gone (false when a stop
  // passed the call's mark or the connection failed). Needs send_.mutex held.
  bool DrainLeftover(std::unique_lock<std::mutex>& lock, bool wait, const StopMark& call);
  // Waits for room to write while taking in what arrives; false when the
  // connection failed. Called without send_.mutex.
  bool AwaitWritable(const StopMark& call);
  // Takes in what the socket holds now; false when the connection ended or
  // the relay broke the framing.
  bool Pump();
  bool AwaitGreeting(int timeoutMs, const StopMark& call);
  // How many bytes the socket must hold before a wait for input ends (1
  // unless a large payload is under way).
  void SetLowWater(std::size_t bytes);
  // A piece is taken in when all of it is there: the relay announces only
  // bytes it holds and passes a sender's whole piece (1 MiB) on at once, so
  // waking for less would only wake the receiver more often. Past this the
  // system caps the mark at what the socket can hold anyway.
  static constexpr std::size_t kMaxLowWater = 4u * 1024u * 1024u;
  void StartKeepAlive(std::uint32_t keepAliveMs);
  void KeepAliveLoop(std::chrono::milliseconds interval);

  // fd_ is set and closed only by the caller's thread while the keep-alive
  // thread is not running; in between, both threads use it.
  int fd_ = -1;
  PacketInbox inbox_{kMaxQueuedBytes};
  std::vector<std::uint8_t> staging_ = std::vector<std::uint8_t>(64 * 1024);
  std::size_t stagedBegin_ = 0;
  std::size_t stagedEnd_ = 0;
  int lowWater_ = 1;
  // Counts the calls of InterruptWaits: added to by any thread, read by the
  // caller's thread through the marks of its calls.
  std::atomic<std::uint64_t> stops_{0};
  SendSide send_;
  std::thread keepAlive_;
};

}  // namespace qnet

#endif
