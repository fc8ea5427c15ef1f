/*
 * Encodes message headers and rebuilds them from a byte stream. EncodeHeader writes length, type,
 * name length and name, leaving the payload to the caller, and EncodeDataBegin adds the packet
 * size after the name. HeaderReader takes bytes through Feed in steps no longer than Wanted(), so
 * it never reads past a header, and Check validates each stage as soon as its bytes are there: the
 * length at 4 bytes, type and name length at 6, then name and packet size. A reader leaves
 * Complete only through Restart, and never leaves Malformed.
 */
#include "QnetWire.h"

#include <algorithm>
#include <cstring>

namespace qnet {

namespace {

// Relies on the enum values running without gaps from Hello to DataPiece.
bool IsKnownType(std::uint8_t type) {
  return type >= static_cast<std::uint8_t>(MessageType::Hello) &&
         type <= static_cast<std::uint8_t>(MessageType::DataPiece);
}

// The bytes of a header after its name: DataBegin's packet size.
std::size_t FieldsAfterName(std::uint8_t type) {
  return type == static_cast<std::uint8_t>(MessageType::DataBegin) ? kPacketSizeFieldSize : 0;
}

}  // namespace

bool IsValidName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.find('\0') == std::string_view::npos;
}

void WriteLittleEndian32(std::uint8_t* out, std::uint32_t value) {
  // Lowest byte first: 0x01020304 is written 04 03 02 01.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ReadLittleEndian32(const std::uint8_t* in) {
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

std::size_t EncodeHeader(std::uint8_t* out, MessageType type, std::string_view name,
                         std::size_t payloadSize) {
  // The length counts the type and name-length bytes, the name and the payload, not itself: Data
  // to "ab" with 10 payload bytes gives 14.
  WriteLittleEndian32(out, static_cast<std::uint32_t>(2 + name.size() + payloadSize));
  out[4] = static_cast<std::uint8_t>(type);
  out[5] = static_cast<std::uint8_t>(name.size());
  if (!name.empty()) std::memcpy(out + kFixedHeaderSize, name.data(), name.size());
  return kFixedHeaderSize + name.size();
}

std::size_t EncodeDataBegin(std::uint8_t* out, std::string_view destination, std::size_t packetSize) {
  // The packet size field counts as payload in the length, so the body is 2 + name + 4.
  const std::size_t size = EncodeHeader(out, MessageType::DataBegin, destination, kPacketSizeFieldSize);
  WriteLittleEndian32(out + size, static_cast<std::uint32_t>(packetSize));
  return size + kPacketSizeFieldSize;
}

std::size_t HeaderReader::Wanted() const {
  // Wanting nothing once Complete or Malformed ends Feed's loop.
  if (state_ != State::NeedMore) return 0;
  if (have_ < kLengthFieldSize) return kLengthFieldSize - have_;
  if (have_ < kFixedHeaderSize) return kFixedHeaderSize - have_;
  // Check has already rejected a name over kMaxNameLength, so the bytes asked for fit in bytes_.
  return kFixedHeaderSize + bytes_[5] + FieldsAfterName(bytes_[4]) - have_;
}

std::size_t HeaderReader::Feed(const std::uint8_t* data, std::size_t size) {
  std::size_t taken = 0;
  // Check runs after each step, so a bad length is caught after 4 bytes.
  while (state_ == State::NeedMore && taken < size) {
    const std::size_t step = std::min(Wanted(), size - taken);
    std::memcpy(bytes_ + have_, data + taken, step);
    have_ += step;
    taken += step;
    Check();
  }
  return taken;
}

void HeaderReader::Check() {
  if (have_ < kLengthFieldSize) return;
  // The length field alone already tells a hopeless stream apart.
  const std::uint32_t bodySize = ReadLittleEndian32(bytes_);
  // bodySize < 2 is tested first, so bodySize - 2 cannot wrap around.
  if (bodySize < 2 || bodySize - 2 > kMaxNameLength + kMaxPayloadSize) {
    state_ = State::Malformed;
    return;
  }
  if (have_ < kFixedHeaderSize) return;
  const std::size_t nameSize = bytes_[5];
  const std::size_t fieldsSize = FieldsAfterName(bytes_[4]);
  // A header with fields after its name is the whole message.
  if (!IsKnownType(bytes_[4]) || nameSize > kMaxNameLength || nameSize + fieldsSize > bodySize - 2 ||
      bodySize - 2 - nameSize > kMaxPayloadSize || (fieldsSize > 0 && bodySize - 2 - nameSize != fieldsSize)) {
    state_ = State::Malformed;
    return;
  }
  if (have_ < kFixedHeaderSize + nameSize + fieldsSize) return;
  const char* name = reinterpret_cast<const char*>(bytes_ + kFixedHeaderSize);
  header_.packetSize = fieldsSize > 0 ? ReadLittleEndian32(bytes_ + kFixedHeaderSize + nameSize) : 0;
  // The NUL test waits until the whole name is there; packetSize is 0 for types other than
  // DataBegin.
  if (std::memchr(name, 0, nameSize) != nullptr || header_.packetSize > kMaxPacketSize) {
    state_ = State::Malformed;
    return;
  }
  header_.type = static_cast<MessageType>(bytes_[4]);
  header_.name.assign(name, nameSize);
  // Data with body 14 and a 2-byte name gives 10; DataBegin always gives 0.
  header_.payloadSize = bodySize - 2 - nameSize - fieldsSize;
  state_ = State::Complete;
}

void HeaderReader::Restart() {
  // Malformed keeps refusing the stream, and header_ stays until the next Complete overwrites it.
  if (state_ == State::Malformed) return;
  have_ = 0;
  state_ = State::NeedMore;
}

}  // namespace qnet
