// cArray - a two-dimensional array of floats shared with the simulation core.
//
// The core receives pointers to these objects and reads the fields at fixed
// offsets (see ContractLayout.cpp), so the field order is part of the
// contract: the dispatch-table pointer of the virtual destructor, then data,
// width and height.
#ifndef OLVEN_SIMULATOR_ARRAY_ARRAY_H
#define OLVEN_SIMULATOR_ARRAY_ARRAY_H

#include <cstddef>
#include <cstdint>

class cArray {
public:
    // Allocates width x height floats, 16-byte aligned, and leaves them as
    // they are. A failed allocation leaves the array without storage.
    cArray(uint32_t width, uint32_t height);
    virtual ~cArray();

    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    // The value at (x, y); 0.0 outside the array or without storage.
    float Get(uint32_t x, uint32_t y) const
    {
        if (data == nullptr || x >= width || y >= height) {
            return 0.0f;
        }
        return data[static_cast<size_t>(y) * width + x];
    }

    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    size_t GetSize() const { return static_cast<size_t>(width) * height; }
    float* GetData() const { return data; }

    // Sets every stored value to 0.0; does nothing without storage.
    void Clear();

    float* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

#endif
