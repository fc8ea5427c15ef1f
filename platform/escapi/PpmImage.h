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
    std::vector<uint8_t> rgb;  // width x height x 3 bytes, rows packed, 8 bits a sample
};

struct PpmHeader {
    int width = 0;
    int height = 0;
    int maxValue = 0;        // 1 to 65535; above 255 a sample takes two bytes, high byte first
    size_t sampleStart = 0;  // where the samples begin

    size_t BytesPerSample() const { return maxValue > 255 ? 2 : 1; }
    size_t SampleCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * 3; }
    size_t SampleBytes() const { return SampleCount() * BytesPerSample(); }
};

constexpr int kMaxPpmSide = 16384;
constexpr size_t kMaxPpmFileBytes = size_t{256} << 20;
// The header must lie within the first this many bytes of a file.
constexpr size_t kMaxPpmHeaderBytes = 64 * 1024;

// Reads "P6", width, height and a maximum value from 1 to 65535 (white
// space and '#' comments between them, white space right after "P6", one
// white-space byte after the maximum) at the start of data. False for
// anything else, including a picture larger than kMaxPpmSide on either side.
bool ParsePpmHeader(const uint8_t* data, size_t size, PpmHeader& header);

// Turns count samples of the header's depth into 8-bit samples, scaled
// from 0..maxValue to 0..255 and rounded.
void ScalePpmSamples(const PpmHeader& header, const uint8_t* samples, size_t count, uint8_t* out);

// Decodes a whole picture held in memory; bytes after the samples are
// ignored. False when the header is unusable or samples are missing.
bool DecodePpm(const uint8_t* data, size_t size, PpmImage& image);

// Whether a regular file of at most kMaxPpmFileBytes holds a usable header
// and all its samples, without reading the samples.
bool ProbePpmFile(const std::string& path);

// Reads such a file once, its samples straight into the picture.
bool ReadPpmFile(const std::string& path, PpmImage& image);

#endif
