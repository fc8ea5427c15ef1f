// What a client takes in from the relay's stream: the relay's greeting, and
// the packets and requests of its peers, kept in one queue per peer until
// the caller takes them.
//
// Everything held is charged in bytes, bookkeeping included, against one
// bound. A packet that would pass it is not taken in until the caller has
// taken enough: the inbox stops consuming the stream, its reader stops
// reading the socket, and the relay in turn holds back the senders. Nothing
// is dropped.
#ifndef OLVEN_QCLIENT_PACKETINBOX_H
#define OLVEN_QCLIENT_PACKETINBOX_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QnetWire.h"

namespace qnet {

class PacketInbox {
 public:
  // Charged for every waiting packet or request on top of its own bytes:
  // its allocation, queue entry and share of the per-peer map.
  static constexpr std::size_t kEntryOverhead = 128;

  enum class Greeting { None, Welcome, Refused };

  // maxChargedBytes must hold at least one packet of the largest size.
  explicit PacketInbox(std::size_t maxChargedBytes);

  // Takes bytes of the relay's stream and returns how many it took: fewer
  // than size only when the next packet must wait for room (Full) or the
  // stream is broken (Broken).
  std::size_t Feed(const std::uint8_t* data, std::size_t size);
  // Where the payload being received goes next, and how much of it is
  // missing (0 when no payload is under way; for a packet in pieces, the
  // rest of the piece), so that a reader can receive it in place;
  // PayloadReceived then counts what it put there.
  std::uint8_t* PayloadSpace(std::size_t& room);
  void PayloadReceived(std::size_t size);
  // A packet in pieces is under way and more of it is still to be
  // announced: what follows the payload being received is a piece header.
  bool PieceHeaderFollows() const {
    return inPieces_ && !broken_ && received_ + (phase_ == Phase::Payload ? payloadLeft_ : 0) < incoming_.size;
  }

  bool Broken() const { return broken_; }
  // The next packet is announced but does not fit until some are taken.
  bool Full() const;
  // Packets and requests that have arrived so far, for a waiter to notice news.
  std::uint64_t Arrivals() const { return arrivals_; }
  Greeting GreetingSeen() const { return greeting_; }
  std::uint32_t KeepAliveMs() const { return keepAliveMs_; }
  // Bytes of the packets and requests waiting, bookkeeping included.
  std::size_t Charged() const { return charged_; }
  // Charged() and the spare buffers kept for the next packets: everything
  // held, which stays within the bound.
  std::size_t Held() const { return charged_ + spareBytes_; }

  // Takes the oldest packet from peer: copies at most capacity bytes into
  // buffer and sets size to the packet's whole length.
  bool Take(const std::string& peer, void* buffer, std::size_t capacity, std::size_t& size);
  std::size_t Count(const std::string& peer) const;
  // Takes the name of the oldest peer that asked for data.
  bool TakeRequest(std::string& peer);
  // Drops every waiting packet and request; a packet under way still arrives.
  void Clear();

 private:
  struct Packet {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };
  enum class Phase { Header, Payload, Welcome };

  // Acts on a complete header; false while its packet must wait for room.
  bool Begin();
  // Starts on a packet of size bytes from source, after its charge fits.
  bool BeginPacket(const MessageHeader& header, std::size_t size);
  // Acts on the header of the next piece of the packet under way.
  bool ContinuePieces(const MessageHeader& header);
  bool Fits(std::size_t charge) const;
  // What a packet or a Request costs while it waits; nothing for a piece,
  // whose packet is charged already.
  static std::size_t ChargeFor(const MessageHeader& header);
  // Ends the payload or piece received; the packet once it is all there.
  void EndPayload();
  void Finish(bool complete);
  // A buffer for a packet of size bytes: a spare one when one suits,
  // since fresh memory for every frame costs more than copying it.
  Packet Acquire(std::size_t size);
  void Release(Packet packet);
  // Gives up spare buffers, oldest first, until room more bytes fit.
  void DropSpares(std::size_t room);
  void DropOldestSpare();
  void Fail() { broken_ = true; }

  std::size_t maxCharged_;
  std::size_t charged_ = 0;
  HeaderReader header_;
  Phase phase_ = Phase::Header;
  Packet incoming_;                // the packet under way: bytes set from its header to its end
  std::string incomingFrom_;
  bool inPieces_ = false;          // the packet under way comes in DataPieces
  std::size_t payloadLeft_ = 0;    // of the message whose payload is being received
  std::vector<Packet> spares_;     // buffers of packets taken, for reuse
  std::size_t spareBytes_ = 0;
  std::size_t received_ = 0;       // of the packet under way, or of the welcome
  std::uint8_t welcome_[kWelcomePayloadSize] = {};
  std::map<std::string, std::deque<Packet>> packets_;
  std::deque<std::string> requests_;
  std::uint64_t arrivals_ = 0;
  Greeting greeting_ = Greeting::None;
  std::uint32_t keepAliveMs_ = 0;
  bool broken_ = false;
};

}  // namespace qnet

#endif
