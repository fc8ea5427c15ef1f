// One message a client writes to the relay, laid out as the parts of a
// gathered write without copying its payload: a packet up to kPieceSize
// as one Data message, a larger one as a DataBegin and its DataPieces.
// A write may stop anywhere in it; EndAfter tells what must follow so that
// the stream stays in step when the rest is given up.
#ifndef OLVEN_QCLIENT_OUTGOINGMESSAGE_H
#define OLVEN_QCLIENT_OUTGOINGMESSAGE_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/uio.h>
#include <vector>

#include "QnetWire.h"

namespace qnet {

class OutgoingMessage {
 public:
  // Large enough that the pieces cost the relay next to nothing (every
  // frame the network plug-in can receive goes whole); small beside the
  // socket buffers, which a send cut short has filled already.
  static constexpr std::size_t kPieceSize = 1024u * 1024u;

  // The caller keeps type, name and size within the wire's limits, and
  // payload alive while the message is written.
  OutgoingMessage(MessageType type, std::string_view name, const void* payload, std::size_t size);

  std::size_t Size() const;
  // Describes the bytes from offset on in at most maxParts parts; the
  // number of parts.
  int PartsFrom(std::size_t offset, iovec* parts, int maxParts) const;
  // The bytes that end the message when only its first written bytes went
  // out: nothing when none did; else what is left of the header or piece
  // under way, followed, for a packet in pieces, by the empty piece that
  // gives it up. A message sent whole is short: its rest is sent as it is.
  std::vector<std::uint8_t> EndAfter(std::size_t written) const;

 private:
  // Where the header or piece holding offset ends.
  std::size_t UnitEnd(std::size_t offset) const;
  std::size_t PieceCount() const;
  std::size_t PieceSpan() const { return kFixedHeaderSize + kPieceSize; }

  std::uint8_t header_[kMaxHeaderSize] = {};
  std::size_t headerSize_ = 0;
  const std::uint8_t* payload_ = nullptr;
  std::size_t size_ = 0;
  bool inPieces_ = false;
  // The headers of a full piece and of the last one.
  std::uint8_t pieceHeader_[kFixedHeaderSize] = {};
  std::uint8_t lastPieceHeader_[kFixedHeaderSize] = {};
};

}  // namespace qnet

#endif
