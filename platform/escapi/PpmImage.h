// Binary PPM (P6) pictures, read defensively: the file is outside input.
#ifndef OLVEN_ESCAPI_PPMIMAGE_H
#define OLVEN_ESCAPI_PPMIMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PpmImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3 bytes, rows packed
};

// Decodes "P6", width, height and a maximum value of exactly 255 (white space
// and '#' comments between them, one white-space byte after the maximum),
// then width x height x 3 bytes of samples. Bytes after the samples are
// ignored. False for anything else, including a picture larger than
// kMaxPpmSide on either side.
bool DecodePpm(const uint8_t* data, size_t size, PpmImage& image);

// Reads a regular file of at most kMaxPpmFileBytes and decodes it.
bool ReadPpmFile(const std::string& path, PpmImage& image);

constexpr int kMaxPpmSide = 16384;
constexpr size_t kMaxPpmFileBytes = size_t{256} << 20;

#endif
