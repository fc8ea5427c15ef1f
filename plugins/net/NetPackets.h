// The wire records of the plug-in: FramePacket (int32 width, int32 height,
// then width x height floats, row-major) and ValuePacket (one float), all
// little-endian.
#ifndef OLVEN_PLUGINS_NET_NETPACKETS_H
#define OLVEN_PLUGINS_NET_NETPACKETS_H

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr std::size_t kFrameHeaderSize = 8;
constexpr std::size_t kCellSize = 4;
constexpr std::size_t kValuePacketSize = 4;

struct FrameShape {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::size_t cells = 0;
  std::size_t PacketSize() const { return kFrameHeaderSize + kCellSize * cells; }
};

enum class ShapeCheck {
  kFits,
  kMissing,   // a dimension's argument missing
  kUnusable,  // a dimension not a number or negative
  kTooLarge,  // a dimension beyond int32, or a packet beyond the largest one
};

// Takes the floats at widthArg and heightArg, truncated toward zero, for a
// frame whose packet may take at most maxPacketSize bytes.
ShapeCheck ShapeFromArguments(const void* widthArg, const void* heightArg, std::size_t maxPacketSize,
                              FrameShape& shape);

// A FramePacket of shape with the cells copied from cells; null when the
// memory cannot be had.
std::unique_ptr<std::uint8_t[]> BuildFramePacket(const FrameShape& shape, const void* cells);

// The width and height written at the start of a FramePacket.
void ReadFrameHeader(const std::uint8_t* packet, std::int32_t& width, std::int32_t& height);

#endif
