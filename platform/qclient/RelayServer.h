// qnet-relay's server: accepts QClient connections, registers each client
// under the name it says Hello with, and forwards every packet to the client
// it names. One thread, one poll() loop, non-blocking sockets throughout.
//
// A packet is passed on while it arrives, never held whole. When the bytes
// waiting for a receiver reach its share, the relay stops reading from the
// sender until they drain, so the sender waits as it would on a socket;
// nothing is dropped. A sender that hangs up gives its name up at once but
// is still read to its end, at its receivers' pace, and everything it sent
// is passed on; only a packet that its stream breaks off in the middle
// reaches the receiver given up. A client that breaks the framing, goes
// silent past the keep-alive time, takes longer than that for one packet,
// or never says Hello is let go alone; the others carry on.
#ifndef OLVEN_QCLIENT_RELAYSERVER_H
#define OLVEN_QCLIENT_RELAYSERVER_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "PipeQueue.h"
#include "QnetWire.h"

namespace qnet {

struct RelayConfig {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 7077;
  // With at most PipeQueue::kWantedCapacity waiting for each, the bytes
  // waiting for all clients together stay within 64 MiB.
  std::size_t maxClients = 256;
  // A connection that has not said Hello by then is let go.
  int helloTimeoutMs = 10000;
  // A client from which nothing arrives for this long is let go. QClient
  // learns it in the Welcome and speaks up well within it. A packet must
  // also be sent whole within it from its first byte, not counting the time
  // the relay holds its sender back: while one passes to a receiver, the
  // others' packets to that receiver wait for it.
  int keepAliveMs = 60000;
};

class RelayServer {
 public:
  explicit RelayServer(RelayConfig config);
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;
  ~RelayServer();

  // Binds and listens; false with error set on failure.
  bool Start(std::string& error);
  std::uint16_t Port() const { return port_; }
  // Serves until Stop is called.
  void Run();
  // Safe from another thread and from a signal handler.
  void Stop();

 private:
  // What is read from a client at a time. A packet held whole in it goes
  // on to its receiver as one message with its header.
  static constexpr std::size_t kInboxSize = 4096;
  // A packet's first piece goes with its DataBegin and the bytes held.
  static_assert(kMaxHeaderSize + kFixedHeaderSize + kInboxSize <= PipeQueue::kMaxMessageSize);

  struct Client {
    int fd = -1;
    std::string name;  // empty until Hello
    // Reading: what has arrived and not yet been passed on, and the
    // message being read.
    std::uint8_t inbox[kInboxSize] = {};
    std::size_t inboxBegin = 0;
    std::size_t inboxEnd = 0;
    HeaderReader header;
    bool inPayload = false;     // the header is routed; payloadLeft bytes follow
    MessageType kind = MessageType::Data;
    Client* target = nullptr;   // where the payload goes; null: nowhere
    bool headerForwarded = false;
    // The packet's DataBegin is still to go, with its first piece: the
    // receiver holds the stream for it but has been sent nothing of it.
    bool beginWaiting = false;
    std::size_t payloadLeft = 0;
    bool inPieces = false;      // the payload comes in DataPiece messages
    std::size_t pieceLeft = 0;  // of the piece being read
    // Of the piece announced to the target: bytes that have reached the
    // relay's socket and are still to be passed on.
    std::size_t announcedLeft = 0;
    // The message being read must have arrived whole by then.
    std::chrono::steady_clock::time_point messageDeadline;
    bool heldBack = false;      // waits for room at its target
    std::chrono::steady_clock::time_point heldBackSince;
    // Its peer has closed the connection (or it takes no more bytes): it is
    // read to its end, and sent nothing more, since bytes for a closed
    // connection are answered with a reset that would cut its stream short.
    bool hungUp = false;
    int lowWater = 1;           // bytes that must have arrived to wake the relay
    std::size_t grantedLowWater = 1;  // the same, as far as the system lets the socket hold them
    std::size_t highestGrantedLowWater = 1;  // the highest mark granted whole so far
    bool pollFoundReadable = false;   // during a round that the poll began for it
    // Writing (once registered): the bytes for this client, and who is
    // writing a message into them (other senders wait for that message to
    // end).
    PipeQueue output;
    Client* feeder = nullptr;
    // A packet given up in the middle owes this client the empty piece
    // that ends it; nothing else is written to it before.
    bool abortOwed = false;
    std::chrono::steady_clock::time_point acceptedAt;
    std::chrono::steady_clock::time_point lastHeard;
    bool dropped = false;
  };
  using ClientList = std::list<Client>;

  void AcceptAll();
  // Tells a connection that there is no room for it, and closes it.
  void TurnAway(int& fd);
  // Reads and routes what client sent, as far as its target has room.
  void Receive(Client& client);
  // One step of reading; false when the client must wait or was dropped.
  bool ReceiveHeader(Client& client, std::size_t& budget);
  bool ReceivePayload(Client& client, std::size_t& budget);
  void Route(Client& client);
  // Acts on the header of the next piece of a packet sent in pieces.
  void ContinuePieces(Client& client);
  bool OpenRoute(Client& client);
  // Passes on a small packet that has arrived whole with one write, header
  // and packet together; false when it must go the usual way.
  bool ForwardWhole(Client& client);
  // Passes on at most readable bytes of the payload to target, each piece
  // announced only once its bytes have reached the relay; the byte count.
  std::size_t PassOn(Client& client, Client& target, std::size_t readable, std::size_t& budget);
  // Moves bytes of the piece announced from the client's socket towards
  // target; the byte count.
  std::size_t MoveAnnounced(Client& client, Client& target, std::size_t& budget);
  // The bytes waiting in the client's socket; 0 also when its stream ended
  // (the client is dropped then, once the poll has seen the end).
  std::size_t Arrived(Client& client);
  void FinishMessage(Client& client);
  void Register(Client& client, const std::string& name);
  // Reads into buffer from the inbox first, then from the socket; the byte
  // count, 0 when nothing is there now or the budget is spent (the client
  // is dropped when its stream ended).
  std::size_t ReadInto(Client& client, std::uint8_t* buffer, std::size_t size, std::size_t& budget);
  std::size_t ReadSocket(Client& client, std::uint8_t* buffer, std::size_t size, std::size_t& budget);
  // Ends the packet being read before its end: its receiver gets the empty
  // piece that gives it up.
  void AbortPacket(Client& client);
  // Writes the empty piece owed to target, when its queue takes it.
  void EndGivenUp(Client& target);
  void SetLowWater(Client& client, std::size_t bytes);
  // Sets the wake-up mark to the bytes of the payload or sender's piece
  // under way still to come from the socket (at most a sender's piece).
  void AwaitRestOfPiece(Client& client);
  void Flush(Client& client);
  void HangUp(Client& client);
  // Frees the client's name for others; it keeps it for what it still sends.
  void ReleaseName(Client& client);
  // Closes what the client is sent; what others were sending it goes
  // nowhere from now on.
  void StopOutput(Client& client);
  void Drop(Client& client);
  void Expire();
  bool StreamBusy(const Client& target, const Client& sender) const;

  RelayConfig config_;
  int listenFd_ = -1;
  int spareFd_ = -1;  // given up to accept (and turn away) when descriptors run out
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  ClientList clients_;
  std::map<std::string, Client*> byName_;
};

}  // namespace qnet

#endif
