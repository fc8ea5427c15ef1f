/*
 * Paints rows of floats as RGB bytes through a 259-entry table of packed colours. The constructor
 * copies the palette's ramp bounds and colours, so a later palette change does not reach an
 * existing painter. Paint first lets FourAtATime handle as many whole groups of four as SSE2
 * allows. It then finishes the rest one value at a time with Entry. Both paths pick the same entry
 * for a value: NaN, over, under, or the truncated ramp index.
 */
#include "PaletteRows.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

uint32_t Pack(uint8_t r, uint8_t g, uint8_t b)
{
    // Red goes in the low byte, so on a little-endian machine the first three bytes in memory are
    // R, G and B.
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

uint32_t Pack(const cRGB& colour)
{
    return Pack(colour.r, colour.g, colour.b);
}

#ifdef __SSE2__
// Four pixels are twelve bytes: three whole words.
inline void WriteFour(const uint32_t* packed, __m128i entries, uint8_t* rgb)
{
    // Every entry is below 512, so it fits a 16-bit lane.
    __m128i narrow = _mm_packs_epi32(entries, entries);
    // _mm_packs_epi32 saturates to signed 16 bits, and entries up to 258 pass through it
    // unchanged.
    uint32_t a = packed[_mm_extract_epi16(narrow, 0)];
    uint32_t b = packed[_mm_extract_epi16(narrow, 1)];
    uint32_t c = packed[_mm_extract_epi16(narrow, 2)];
    uint32_t d = packed[_mm_extract_epi16(narrow, 3)];
    // The first word holds a's R, G, B and b's R; the second holds b's G, B and c's R, G; the
    // third holds c's B and d's R, G, B. With little-endian stores these words come out as twelve
    // consecutive bytes.
    uint32_t first = a | b << 24;
    uint32_t second = b >> 8 | c << 16;
    uint32_t third = c >> 16 | d << 8;
    std::memcpy(rgb, &first, 4);
    std::memcpy(rgb + 4, &second, 4);
    std::memcpy(rgb + 8, &third, 4);
}
#endif

} // namespace

cPaletteRowPainter::cPaletteRowPainter(const cPalette& palette)
    : low(palette.low), high(palette.high), offset(palette.offset), scale(palette.scale)
{
    // Entries 0 to 255 are the ramp, and entries 256 to 258 hold the three special colours.
    for (int i = 0; i < 256; ++i) {
        packed[i] = Pack(palette.red[i], palette.green[i], palette.blue[i]);
    }
    packed[kNanEntry] = Pack(palette.nanColour);
    packed[kOverEntry] = Pack(palette.overColour);
    packed[kUnderEntry] = Pack(palette.underColour);
}

int32_t cPaletteRowPainter::Entry(float value) const
{
    double v = value;
    // The NaN test comes first because NaN compares false against both bounds. v != v is true only
    // for NaN.
    if (v != v) {
        return kNanEntry;
    }
    if (v > high) {
        return kOverEntry;
    }
    if (v < low) {
        return kUnderEntry;
    }
    // With palette 1 (offset 128, scale 1), -3.5 gives 124.5, which truncates to 124. With palette
    // 0, 100 gives 200 * 1.275 = 255.
    return static_cast<int32_t>((v + offset) * scale);
}

size_t cPaletteRowPainter::FourAtATime(const float* values, size_t count, uint8_t* rgb) const
{
#ifdef __SSE2__
    // The range tests are made on the floats themselves, which is exact
    // while the bounds are floats too (as every palette's are).
    if (static_cast<double>(static_cast<float>(low)) != low || static_cast<double>(static_cast<float>(high)) != high) {
        // Returning 0 leaves the whole row to the scalar loop in Paint.
        return 0;
    }
    const __m128 lowBound = _mm_set1_ps(static_cast<float>(low));
    const __m128 highBound = _mm_set1_ps(static_cast<float>(high));
    const __m128d rampOffset = _mm_set1_pd(offset);
    const __m128d rampScale = _mm_set1_pd(scale);
    const __m128i nanEntry = _mm_set1_epi32(kNanEntry);
    const __m128i overEntry = _mm_set1_epi32(kOverEntry);
    const __m128i underEntry = _mm_set1_epi32(kUnderEntry);
    // Lanes whose mask bits are all ones take chosen, and the others take other.
    auto select = [](__m128 mask, __m128i chosen, __m128i other) {
        __m128i m = _mm_castps_si128(mask);
        return _mm_or_si128(_mm_and_si128(m, chosen), _mm_andnot_si128(m, other));
    };
    size_t x = 0;
    // A final group of fewer than four values is left for Paint.
    for (; x + 4 <= count; x += 4) {
        __m128 v = _mm_loadu_ps(values + x);
        // The index in double precision, as Colour computes it; a value
        // outside the range converts to some number that is replaced below.
        __m128d first = _mm_mul_pd(_mm_add_pd(_mm_cvtps_pd(v), rampOffset), rampScale);
        __m128d second = _mm_mul_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), rampOffset), rampScale);
        // cvttpd truncates toward zero like the cast in Entry. Each conversion fills the low two
        // lanes, and unpacklo joins them in value order.
        __m128i ramp = _mm_unpacklo_epi64(_mm_cvttpd_epi32(first), _mm_cvttpd_epi32(second));
        // Later selects override earlier ones, so NaN wins over under and over. A NaN fails both
        // range compares, and the unordered compare catches it.
        __m128i chosen = select(_mm_cmpgt_ps(v, highBound), overEntry, ramp);
        chosen = select(_mm_cmplt_ps(v, lowBound), underEntry, chosen);
        chosen = select(_mm_cmpunord_ps(v, v), nanEntry, chosen);
        WriteFour(packed, chosen, rgb + 3 * x);
    }
    return x;
#else
    (void)values;
    (void)count;
    (void)rgb;
    return 0;
#endif
}

void cPaletteRowPainter::Paint(const float* values, size_t count, uint8_t* rgb) const
{
    // The loop starts after the part FourAtATime painted. That part is empty without SSE2 or when
    // a bound is not exactly a float.
    for (size_t x = FourAtATime(values, count, rgb); x < count; ++x) {
        // Unpacks the table word in the same R, G, B byte order that WriteFour produces.
        uint32_t colour = packed[Entry(values[x])];
        rgb[3 * x] = static_cast<uint8_t>(colour);
        rgb[3 * x + 1] = static_cast<uint8_t>(colour >> 8);
        rgb[3 * x + 2] = static_cast<uint8_t>(colour >> 16);
    }
}
