/*
 * Gives cRegister its storage and its picture. The constructor allocates the value array, the
 * owned name and a wxImage of the same size. Render redraws that image only when dirty or for a
 * colour register. A palette register is painted row by row through a cPaletteRowPainter built
 * from the current program-wide palette. A colour register is painted from three other arrays,
 * each clamped to 0-255. RenderRaw instead builds a separate caller-owned grey picture with a
 * fixed -128 to 127 mapping.
 */
#include "Register.h"

#include "Array.h"
#include "OwnedText.h"
#include "Palette.h"
#include "PaletteRows.h"

#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

uint32_t Extent(int size)
{
    // Negative sizes become 0, giving an empty array rather than a huge unsigned extent.
    return size > 0 ? static_cast<uint32_t>(size) : 0u;
}

// wxImage refuses (and asserts on) an empty size; an empty register gets an
// image that is not ok and is never drawn.
wxImage* NewImage(int width, int height, bool clear)
{
    if (width <= 0 || height <= 0) {
        return new wxImage();
    }
    return new wxImage(width, height, clear);
}

uint8_t ChannelLevel(double v)
{
    // For example, 300.7 gives 255, -4 gives 0 and 17.9 gives 17 by truncation.
    v = std::min(v, 255.0);
    v = std::max(v, 0.0);
    return static_cast<uint8_t>(v);
}

// Reads row y of a plane over `count` columns; columns the plane does not
// have read 0.0.
void ReadPlaneRow(const cArray* plane, uint32_t y, uint32_t count, float* out)
{
    uint32_t stored = 0;
    // plane is dereferenced, so it must not be null. Missing storage or a row past its height
    // yields a zero row. A narrower plane fills only its own width.
    if (plane->data != nullptr && y < plane->height) {
        stored = std::min(count, plane->width);
        const float* row = plane->data + static_cast<size_t>(y) * plane->width;
        std::copy(row, row + stored, out);
    }
    std::fill(out + stored, out + count, 0.0f);
}

} // namespace

cRegister::cRegister(int width, int height, const std::string& registerName)
    : data(new cArray(Extent(width), Extent(height))), name(CopyText(registerName)),
      image(NewImage(width, height, true))
{
    // aligned_alloc leaves the values unset, so they are zeroed here. Without storage, Clear does
    // nothing.
    data->Clear();
}

cRegister::~cRegister()
{
    delete data;
    delete image;
    delete[] name;
}

std::string cRegister::GetName() const
{
    return name;
}

bool cRegister::HasStorage() const
{
    // An empty register counts as allocated. Otherwise both the float storage and an ok image must
    // exist.
    return data->GetSize() == 0 || (data->data != nullptr && image->IsOk());
}

void cRegister::Clear()
{
    data->Clear();
    // Setting dirty makes the next Render redraw the zeroed values.
    dirty = true;
}

wxImage* cRegister::Render()
{
    // A colour register is drawn from other registers' arrays, and a write to
    // those marks only their own records: its picture is always redrawn.
    if (!dirty && !colour) {
        return image;
    }
    // A not-ok image is left undrawn, yet dirty is still cleared below.
    if (image->IsOk()) {
        if (colour) {
            DrawColourPlanes();
        } else {
            DrawThroughPalette();
        }
    }
    dirty = false;
    return image;
}

void cRegister::DrawThroughPalette()
{
    // Built on every redraw, so each redraw uses the palette in force at that moment.
    const cPaletteRowPainter painter(ThePalette());
    // Only the overlap of the array and image sizes is drawn.
    uint32_t width = std::min<uint32_t>(data->width, static_cast<uint32_t>(image->GetWidth()));
    uint32_t height = std::min<uint32_t>(data->height, static_cast<uint32_t>(image->GetHeight()));
    unsigned char* pixels = image->GetData();
    size_t imageWidth = static_cast<size_t>(image->GetWidth());
    // Without float storage nothing is drawn, and the image keeps its previous pixels.
    if (data->data == nullptr) {
        width = height = 0;
    }
    for (uint32_t y = 0; y < height; ++y) {
        const float* row = data->data + static_cast<size_t>(y) * data->width;
        // Source rows step by the array width in floats, and destination rows by three bytes per
        // image column.
        painter.Paint(row, width, pixels + static_cast<size_t>(y) * imageWidth * 3);
    }
}

void cRegister::DrawColourPlanes()
{
    uint32_t width = static_cast<uint32_t>(image->GetWidth());
    uint32_t height = static_cast<uint32_t>(image->GetHeight());
    // Expects red, green and blue to point at arrays. Each row buffer spans the image width, and
    // columns or rows a plane lacks read 0.0.
    std::vector<float> r(width), g(width), b(width);
    unsigned char* pixels = image->GetData();
    for (uint32_t y = 0; y < height; ++y) {
        ReadPlaneRow(red, y, width, r.data());
        ReadPlaneRow(green, y, width, g.data());
        ReadPlaneRow(blue, y, width, b.data());
        unsigned char* out = pixels + static_cast<size_t>(y) * width * 3;
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            double rv = r[x], gv = g[x], bv = b[x];
            // A NaN in any plane makes the pixel pure red.
            if (std::isnan(rv) || std::isnan(gv) || std::isnan(bv)) {
                out[0] = 255;
                out[1] = 0;
                out[2] = 0;
            } else {
                out[0] = ChannelLevel(rv);
                out[1] = ChannelLevel(gv);
                out[2] = ChannelLevel(bv);
            }
        }
    }
}

wxImage* cRegister::RenderRaw() const
{
    // Empty contents give a not-ok image, which is returned as it is.
    wxImage* raw = NewImage(static_cast<int>(data->width), static_cast<int>(data->height), false);
    if (!raw->IsOk()) {
        return raw;
    }
    unsigned char* out = raw->GetData();
    for (uint32_t y = 0; y < data->height; ++y) {
        for (uint32_t x = 0; x < data->width; ++x, out += 3) {
            double v = data->Get(x, y);
            if (std::isnan(v)) {
                out[0] = 255;
                out[1] = 0;
                out[2] = 0;
                continue;
            }
            // For example, 3.6 gives 131.6, which truncates to 131. 500 clamps to 127 and gives
            // 255, and -200 clamps to -128 and gives 0.
            v = std::min(v, 127.0);
            v = std::max(v, -128.0);
            out[0] = out[1] = out[2] = static_cast<uint8_t>(v + 128.0);
        }
    }
    return raw;
}
