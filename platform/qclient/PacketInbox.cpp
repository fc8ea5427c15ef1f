/*
 * Parses the relay's stream into headers, payloads and the welcome record, keeping finished
 * packets in per-peer queues and request names in another. Feed runs a three-phase machine: Header
 * collects a header and Begin acts on it, Payload copies bytes into the packet under way, Welcome
 * collects the keep-alive record. Each packet or request is charged its size plus kEntryOverhead
 * when its header is accepted and uncharged when taken or given up; spare buffers are kept only
 * while Held stays within the bound.
 */
#include "PacketInbox.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qnet {

PacketInbox::PacketInbox(std::size_t maxChargedBytes) : maxCharged_(maxChargedBytes) {}

bool PacketInbox::Fits(std::size_t charge) const {
  // An empty inbox always takes the next packet, whatever its size.
  return charged_ == 0 || charged_ + charge <= maxCharged_;
}

std::size_t PacketInbox::ChargeFor(const MessageHeader& header) {
  // A request costs its name length plus overhead, a Delivery its payload, a DataBegin the whole
  // packet it announces.
  switch (header.type) {
    case MessageType::Request:
      return header.name.size() + kEntryOverhead;
    case MessageType::Delivery:
      return header.payloadSize + kEntryOverhead;
    case MessageType::DataBegin:
      return header.packetSize + kEntryOverhead;
    default:
      return 0;
  }
}

bool PacketInbox::Full() const {
  // Only a complete header can be waiting for room; Begin has checked it.
  return !broken_ && phase_ == Phase::Header && header_.Status() == HeaderReader::State::Complete &&
         !Fits(ChargeFor(header_.Header()));
}

std::size_t PacketInbox::Feed(const std::uint8_t* data, std::size_t size) {
  std::size_t taken = 0;
  while (!broken_) {
    switch (phase_) {
      case Phase::Header:
        taken += header_.Feed(data + taken, size - taken);
        // A malformed header sets broken_, which ends the loop after this pass.
        if (header_.Status() == HeaderReader::State::Malformed) Fail();
        // When Begin refuses for lack of room, Feed returns early with fewer than size bytes
        // taken.
        if (header_.Status() != HeaderReader::State::Complete || !Begin()) return taken;
        break;
      case Phase::Payload: {
        const std::size_t step = std::min(payloadLeft_, size - taken);
        if (step > 0) std::memcpy(incoming_.bytes.get() + received_, data + taken, step);
        PayloadReceived(step);
        taken += step;
        // Still in Payload means the input ran out; otherwise the packet or piece ended and
        // parsing goes on.
        if (phase_ == Phase::Payload) return taken;
        break;
      }
      case Phase::Welcome: {
        const std::size_t step = std::min(kWelcomePayloadSize - received_, size - taken);
        std::memcpy(welcome_ + received_, data + taken, step);
        received_ += step;
        taken += step;
        if (received_ < kWelcomePayloadSize) return taken;
        // The keep-alive interval is read little-endian from the welcome payload.
        keepAliveMs_ = ReadLittleEndian32(welcome_);
        greeting_ = Greeting::Welcome;
        phase_ = Phase::Header;
        header_.Restart();
        break;
      }
    }
  }
  return taken;
}

bool PacketInbox::Begin() {
  const MessageHeader& header = header_.Header();
  // While a packet is under way, every header must be its next piece.
  if (incoming_.bytes) return ContinuePieces(header);
  const bool named = IsValidName(header.name);
  switch (header.type) {
    case MessageType::Delivery:
    case MessageType::DataBegin:
      if (!named) break;
      if (!Fits(ChargeFor(header))) return false;
      // A Delivery carries its bytes in its own payload; a DataBegin only announces packetSize,
      // with the bytes in later pieces.
      return BeginPacket(header, header.type == MessageType::Delivery ? header.payloadSize : header.packetSize);
    case MessageType::Request:
      if (!named || header.payloadSize != 0) break;
      if (!Fits(ChargeFor(header))) return false;
      charged_ += ChargeFor(header);
      DropSpares(0);
      requests_.push_back(header.name);
      ++arrivals_;
      header_.Restart();
      return true;
    case MessageType::Welcome:
      if (header.payloadSize != kWelcomePayloadSize || greeting_ != Greeting::None) break;
      received_ = 0;
      phase_ = Phase::Welcome;
      return true;
    case MessageType::Refused:
      if (header.payloadSize != 0) break;
      greeting_ = Greeting::Refused;
      header_.Restart();
      return true;
    default:
      break;  // Hello, Data and KeepAlive only ever travel towards the relay
  }
  Fail();
  return false;
}

bool PacketInbox::BeginPacket(const MessageHeader& header, std::size_t size) {
  incoming_ = Acquire(size);
  if (!incoming_.bytes) {
    Fail();
    return false;
  }
  incomingFrom_ = header.name;
  inPieces_ = header.type == MessageType::DataBegin;
  received_ = 0;
  // A DataBegin has no payload of its own, so EndPayload moves to the next header; a zero-size
  // packet of either kind finishes at once.
  payloadLeft_ = inPieces_ ? 0 : size;
  charged_ += ChargeFor(header);
  EndPayload();
  return true;
}

bool PacketInbox::ContinuePieces(const MessageHeader& header) {
  // A piece larger than what the packet still lacks breaks the stream, e.g. a 200-byte piece when
  // 100 bytes are missing.
  if (!inPieces_ || header.type != MessageType::DataPiece || !header.name.empty() ||
      header.payloadSize > incoming_.size - received_) {
    Fail();
    return false;
  }
  // An empty piece: the sender gave the packet up, or it broke off.
  if (header.payloadSize == 0) {
    Finish(false);
    return true;
  }
  payloadLeft_ = header.payloadSize;
  phase_ = Phase::Payload;
  return true;
}

std::uint8_t* PacketInbox::PayloadSpace(std::size_t& room) {
  room = phase_ == Phase::Payload && !broken_ ? payloadLeft_ : 0;
  return room > 0 ? incoming_.bytes.get() + received_ : nullptr;
}

void PacketInbox::PayloadReceived(std::size_t size) {
  received_ += size;
  payloadLeft_ -= size;
  if (payloadLeft_ == 0) EndPayload();
}

void PacketInbox::EndPayload() {
  if (received_ == incoming_.size) {
    Finish(true);
    return;
  }
  // The next piece, or the rest of the payload.
  phase_ = payloadLeft_ > 0 ? Phase::Payload : Phase::Header;
  if (phase_ == Phase::Header) header_.Restart();
}

void PacketInbox::Finish(bool complete) {
  if (complete) {
    packets_[incomingFrom_].push_back(std::move(incoming_));
    ++arrivals_;
  } else {
    // The charge was taken at DataBegin, so it is returned with the buffer.
    charged_ -= incoming_.size + kEntryOverhead;  // given up on the way
    Release(std::move(incoming_));
  }
  incoming_ = Packet{};
  inPieces_ = false;
  phase_ = Phase::Header;
  header_.Restart();
}

bool PacketInbox::Take(const std::string& peer, void* buffer, std::size_t capacity, std::size_t& size) {
  const auto found = packets_.find(peer);
  if (found == packets_.end()) return false;
  // A peer's entry exists only with a non-empty queue, since an emptied one is erased.
  Packet packet = std::move(found->second.front());
  found->second.pop_front();
  if (found->second.empty()) packets_.erase(found);
  charged_ -= packet.size + kEntryOverhead;
  size = packet.size;
  // size reports the whole packet even when capacity cuts the copy short.
  const std::size_t copied = std::min(capacity, packet.size);
  if (copied > 0) std::memcpy(buffer, packet.bytes.get(), copied);
  Release(std::move(packet));
  return true;
}

std::size_t PacketInbox::Count(const std::string& peer) const {
  const auto found = packets_.find(peer);
  return found == packets_.end() ? 0 : found->second.size();
}

bool PacketInbox::TakeRequest(std::string& peer) {
  if (requests_.empty()) return false;
  peer = std::move(requests_.front());
  requests_.pop_front();
  charged_ -= peer.size() + kEntryOverhead;
  return true;
}

void PacketInbox::Clear() {
  spares_.clear();
  spareBytes_ = 0;
  packets_.clear();
  requests_.clear();
  // The packet under way keeps its charge, since Finish or a later Take subtracts it.
  charged_ = incoming_.bytes ? incoming_.size + kEntryOverhead : 0;
}

PacketInbox::Packet PacketInbox::Acquire(std::size_t size) {
  // A spare much larger than needed would hold memory for nothing.
  for (auto spare = spares_.begin(); spare != spares_.end(); ++spare) {
    // A spare suits if it holds size but at most twice it: a 1000-byte packet takes a 1500-byte
    // spare, not a 3000-byte one.
    if (spare->capacity >= size && spare->capacity / 2 <= size) {
      Packet packet = std::move(*spare);
      spares_.erase(spare);
      spareBytes_ -= packet.capacity;
      packet.size = size;
      return packet;
    }
  }
  // Before fresh memory is taken, spares give way until the new packet's charge fits.
  DropSpares(size + kEntryOverhead);
  Packet packet;
  // Capacity is at least one byte, so a zero-size packet still gets a buffer.
  packet.capacity = std::max<std::size_t>(size, 1);
  packet.bytes.reset(new (std::nothrow) std::uint8_t[packet.capacity]);
  packet.size = size;
  return packet;
}

void PacketInbox::Release(Packet packet) {
  constexpr std::size_t kMaxSpares = 8;
  if (spares_.size() == kMaxSpares) DropOldestSpare();
  DropSpares(packet.capacity);
  // A buffer that would push Held past the bound is freed rather than kept.
  if (Held() + packet.capacity <= maxCharged_) {
    spareBytes_ += packet.capacity;
    spares_.push_back(std::move(packet));
  }
}

void PacketInbox::DropSpares(std::size_t room) {
  while (!spares_.empty() && Held() + room > maxCharged_) DropOldestSpare();
}

void PacketInbox::DropOldestSpare() {
  spareBytes_ -= spares_.front().capacity;
  spares_.erase(spares_.begin());
}

}  // namespace qnet
