// Packets whose every byte depends on their number and place, so that one
// lost, repeated, reordered or damaged shows.
#ifndef OLVEN_TESTS_NET_NUMBEREDPACKET_H
#define OLVEN_TESTS_NET_NUMBEREDPACKET_H

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> NumberedPacket(int number, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + static_cast<std::size_t>(number) * 13);
  return bytes;
}

#endif
