/*
 * Lays out one message as header plus payload, or, for a Data payload over kPieceSize, as a
 * DataBegin header and pieces each led by a fixed-size DataPiece header. PartsFrom maps any byte
 * offset onto iovecs into the stored headers and the caller's payload; UnitEnd and EndAfter use it
 * to finish the header or piece a short write cut off.
 */
#include "OutgoingMessage.h"

#include <algorithm>

namespace qnet {

OutgoingMessage::OutgoingMessage(MessageType type, std::string_view name, const void* payload, std::size_t size)
    : payload_(static_cast<const std::uint8_t*>(payload)),
      size_(size),
      inPieces_(type == MessageType::Data && size > kPieceSize) {
  if (!inPieces_) {
    headerSize_ = EncodeHeader(header_, type, name, size);
    return;
  }
  headerSize_ = EncodeDataBegin(header_, name, size);
  EncodeHeader(pieceHeader_, MessageType::DataPiece, "", kPieceSize);
  // The last piece carries the remainder: 2.5 MiB gives three pieces, the last of 512 KiB.
  EncodeHeader(lastPieceHeader_, MessageType::DataPiece, "", size - (PieceCount() - 1) * kPieceSize);
}

std::size_t OutgoingMessage::PieceCount() const { return inPieces_ ? (size_ + kPieceSize - 1) / kPieceSize : 0; }

std::size_t OutgoingMessage::Size() const { return headerSize_ + PieceCount() * kFixedHeaderSize + size_; }

int OutgoingMessage::PartsFrom(std::size_t offset, iovec* parts, int maxParts) const {
  int count = 0;
  std::size_t skip = offset;
  const auto add = [&](const std::uint8_t* data, std::size_t size) {
    if (skip >= size) {
      skip -= size;
      return;
    }
    if (count < maxParts) parts[count++] = iovec{const_cast<std::uint8_t*>(data) + skip, size - skip};
    skip = 0;
  };
  add(header_, headerSize_);
  if (!inPieces_) {
    add(payload_, size_);
    return count;
  }
  // The pieces wholly before offset are passed over at once.
  const std::size_t pieces = PieceCount();
  // Each piece spans its header plus kPieceSize bytes, so division finds the piece holding the
  // offset directly.
  const std::size_t first = skip / PieceSpan();
  skip -= first * PieceSpan();
  for (std::size_t i = first; i < pieces && count < maxParts; ++i) {
    const bool last = i + 1 == pieces;
    add(last ? lastPieceHeader_ : pieceHeader_, kFixedHeaderSize);
    add(payload_ + i * kPieceSize, last ? size_ - i * kPieceSize : kPieceSize);
  }
  return count;
}

std::size_t OutgoingMessage::UnitEnd(std::size_t offset) const {
  if (!inPieces_) return Size();
  if (offset < headerSize_) return headerSize_;
  const std::size_t intoPieces = offset - headerSize_;
  // At an exact piece boundary nothing more is owed before the empty piece.
  if (intoPieces % PieceSpan() == 0) return offset;  // between two pieces
  // The last piece may be short, so the end is clamped to Size.
  return std::min(Size(), headerSize_ + (intoPieces / PieceSpan() + 1) * PieceSpan());
}

std::vector<std::uint8_t> OutgoingMessage::EndAfter(std::size_t written) const {
  std::vector<std::uint8_t> end;
  if (written == 0 || written >= Size()) return end;
  const std::size_t unitEnd = UnitEnd(written);
  end.reserve(unitEnd - written + kFixedHeaderSize);
  iovec parts[2];
  // Two parts cover any unit: the rest of a header and, for a piece, its payload.
  const int count = PartsFrom(written, parts, 2);
  for (int i = 0; i < count && written + end.size() < unitEnd; ++i) {
    const auto* bytes = static_cast<const std::uint8_t*>(parts[i].iov_base);
    end.insert(end.end(), bytes, bytes + std::min(parts[i].iov_len, unitEnd - written - end.size()));
  }
  // Only a message in pieces can end before Size; the zero-length DataPiece tells the receiver the
  // packet is given up.
  if (unitEnd < Size()) {
    std::uint8_t givenUp[kFixedHeaderSize];
    EncodeHeader(givenUp, MessageType::DataPiece, "", 0);
    end.insert(end.end(), givenUp, givenUp + sizeof givenUp);
  }
  return end;
}

}  // namespace qnet
