/*
 * Checks a frame's width and height, given as floats behind void pointers, against the largest
 * packet, then lays out and parses FramePackets. ShapeFromArguments must return kFits before
 * BuildFramePacket is called, since only that result fills shape.cells, which sizes both the
 * allocation and the copy.
 */
#include "NetPackets.h"

#include <cstring>
#include <new>

namespace {

ShapeCheck DimensionFromFloat(float value, std::int32_t& out) {
  // At -1 and below the truncated value is negative, and NaN fails the
  // comparison; from 2^31 on (infinity too) it is no int32.
  if (!(value > -1.0f)) return ShapeCheck::kUnusable;
  if (!(value < 2147483648.0f)) return ShapeCheck::kTooLarge;
  // The cast truncates toward zero: 3.9 gives 3 and -0.5 gives 0.
  out = static_cast<std::int32_t>(value);
  return ShapeCheck::kFits;
}

ShapeCheck DimensionAt(const void* argument, std::int32_t& out) {
  if (argument == nullptr) return ShapeCheck::kMissing;
  float value;
  // memcpy reads the float whatever the argument's alignment.
  std::memcpy(&value, argument, sizeof value);
  return DimensionFromFloat(value, out);
}

void WriteLittleEndian32(std::uint8_t* out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // Least significant byte first whatever the host order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t ReadLittleEndian32(const std::uint8_t* in) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

}  // namespace

ShapeCheck ShapeFromArguments(const void* widthArg, const void* heightArg, std::size_t maxPacketSize,
                              FrameShape& shape) {
  const ShapeCheck width = DimensionAt(widthArg, shape.width);
  const ShapeCheck height = DimensionAt(heightArg, shape.height);
  // Both dimensions are read first, then reported by precedence: a null width with a NaN height
  // gives kMissing.
  if (width == ShapeCheck::kMissing || height == ShapeCheck::kMissing) return ShapeCheck::kMissing;
  if (width == ShapeCheck::kUnusable || height == ShapeCheck::kUnusable) return ShapeCheck::kUnusable;
  if (width == ShapeCheck::kTooLarge || height == ShapeCheck::kTooLarge) return ShapeCheck::kTooLarge;
  // Keeps the unsigned subtraction below from wrapping.
  if (maxPacketSize < kFrameHeaderSize) return ShapeCheck::kTooLarge;
  // Both factors are below 2^31, so the product cannot wrap in 64 bits.
  const std::uint64_t cells = static_cast<std::uint64_t>(shape.width) * static_cast<std::uint64_t>(shape.height);
  // Dividing avoids multiplying the cell count. With maxPacketSize 1032, 256 cells fit, so 16 x 16
  // passes and 16 x 17 does not.
  if (cells > (maxPacketSize - kFrameHeaderSize) / kCellSize) return ShapeCheck::kTooLarge;
  shape.cells = static_cast<std::size_t>(cells);
  return ShapeCheck::kFits;
}

std::unique_ptr<std::uint8_t[]> BuildFramePacket(const FrameShape& shape, const void* cells) {
  std::unique_ptr<std::uint8_t[]> packet(new (std::nothrow) std::uint8_t[shape.PacketSize()]);
  if (!packet) return packet;
  WriteLittleEndian32(packet.get(), shape.width);
  WriteLittleEndian32(packet.get() + 4, shape.height);
  if (shape.cells > 0) std::memcpy(packet.get() + kFrameHeaderSize, cells, kCellSize * shape.cells);
  return packet;
}

void ReadFrameHeader(const std::uint8_t* packet, std::int32_t& width, std::int32_t& height) {
  width = ReadLittleEndian32(packet);
  height = ReadLittleEndian32(packet + 4);
}
