// The header reader that both QClient and qnet-relay put in front of their
// sockets, on any stream of messages; each payload is skipped as the ends
// skip what they forward or take. The first byte sets the size of the
// pieces the rest arrives in, as a socket may cut a stream anywhere. Every
// header the reader completes must encode back to exactly the bytes it
// took, and the pieces must not change what it reads.
//
// Then QClient's inbox on the same stream, as the relay's stream to a
// client: fed whole, and in the pieces with each payload received in place
// where the inbox offers it. It must take the same packets and requests
// either way, and hold no more than its bound.
#include "PacketInbox.h"
#include "QnetWire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Reading {
  std::vector<qnet::MessageHeader> headers;
  bool malformed = false;
};

bool SameHeader(const qnet::MessageHeader& a, const qnet::MessageHeader& b) {
  return a.type == b.type && a.name == b.name && a.payloadSize == b.payloadSize && a.packetSize == b.packetSize;
}

// The completed header must be the bytes it was read from.
void CheckEncoding(const qnet::MessageHeader& header, const uint8_t* from, size_t available) {
  uint8_t encoded[qnet::kMaxHeaderSize];
  if (header.name.size() > qnet::kMaxNameLength || header.payloadSize > qnet::kMaxPayloadSize ||
      header.packetSize > qnet::kMaxPacketSize)
    std::abort();
  const bool begin = header.type == qnet::MessageType::DataBegin;
  if (begin && header.payloadSize != 0) std::abort();
  const size_t size = begin ? qnet::EncodeDataBegin(encoded, header.name, header.packetSize)
                            : qnet::EncodeHeader(encoded, header.type, header.name, header.payloadSize);
  if (size > available || std::memcmp(encoded, from, size) != 0) std::abort();
}

Reading ReadInPieces(const uint8_t* stream, size_t size, size_t piece) {
  qnet::HeaderReader reader;
  Reading reading;
  size_t headerStart = 0;
  size_t payloadLeft = 0;
  for (size_t at = 0; at < size;) {
    size_t chunk = std::min(piece, size - at);
    while (chunk > 0) {
      if (payloadLeft > 0) {
        const size_t skipped = std::min(payloadLeft, chunk);
        payloadLeft -= skipped;
        at += skipped;
        chunk -= skipped;
        if (payloadLeft == 0) headerStart = at;
        continue;
      }
      const size_t wanted = reader.Wanted();
      const size_t taken = reader.Feed(stream + at, chunk);
      at += taken;
      chunk -= taken;
      if (reader.Status() == qnet::HeaderReader::State::Malformed) {
        reading.malformed = true;
        return reading;
      }
      if (reader.Status() == qnet::HeaderReader::State::NeedMore) {
        // A reader that needs more takes all it is given.
        if (chunk > 0 || wanted == 0) std::abort();
        continue;
      }
      CheckEncoding(reader.Header(), stream + headerStart, size - headerStart);
      reading.headers.push_back(reader.Header());
      payloadLeft = reader.Header().payloadSize;
      reader.Restart();
      headerStart = at;
    }
  }
  return reading;
}

// What a client made of the stream.
struct Taken {
  uint64_t arrivals = 0;
  size_t charged = 0;
  bool broken = false;
  bool operator==(const Taken& other) const {
    return arrivals == other.arrivals && charged == other.charged && broken == other.broken;
  }
};

Taken TakeInPieces(const uint8_t* stream, size_t size, size_t piece, bool inPlace) {
  // One packet of the largest size always fits an empty inbox.
  constexpr size_t kBound = qnet::kMaxPacketSize + qnet::PacketInbox::kEntryOverhead;
  qnet::PacketInbox inbox(kBound);
  for (size_t at = 0; at < size && !inbox.Broken();) {
    const size_t chunk = std::min(piece, size - at);
    size_t room = 0;
    uint8_t* place = inPlace ? inbox.PayloadSpace(room) : nullptr;
    size_t used;
    if (place != nullptr) {
      used = std::min(room, chunk);
      std::memcpy(place, stream + at, used);
      inbox.PayloadReceived(used);
    } else {
      used = inbox.Feed(stream + at, chunk);
      // Only a packet waiting for room, or a broken stream, stops it.
      if (used < chunk && !inbox.Full() && !inbox.Broken()) std::abort();
    }
    if (inbox.Held() > kBound) std::abort();
    at += used;
    // A script that takes nothing while the inbox is full clears it.
    if (inbox.Full()) inbox.Clear();
  }
  return Taken{inbox.Arrivals(), inbox.Charged(), inbox.Broken()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 32;
  const uint8_t* stream = data + 1;
  const size_t streamSize = size - 1;

  const Reading whole = ReadInPieces(stream, streamSize, streamSize == 0 ? 1 : streamSize);
  const Reading pieces = ReadInPieces(stream, streamSize, piece);
  if (whole.malformed != pieces.malformed || whole.headers.size() != pieces.headers.size()) std::abort();
  for (size_t i = 0; i < whole.headers.size(); ++i)
    if (!SameHeader(whole.headers[i], pieces.headers[i])) std::abort();

  if (!(TakeInPieces(stream, streamSize, streamSize == 0 ? 1 : streamSize, false) ==
        TakeInPieces(stream, streamSize, piece, true)))
    std::abort();
  return 0;
}
