// cRegister - one register of a simulation: its contents, name and picture.
//
// The core receives a pointer to the record and writes the contents of `data`
// in place, setting `dirty` when it does; the simulator draws `image` from
// the contents through the program-wide palette. The field order is part of
// the contract with the core (see ContractLayout.cpp).
#ifndef OLVEN_SIMULATOR_ARRAY_REGISTER_H
#define OLVEN_SIMULATOR_ARRAY_REGISTER_H

#include <string>

class cArray;
class wxImage;

class cRegister {
public:
    // A register of width x height values, all 0.0, marked dirty, with a
    // black picture of the same size.
    cRegister(int width, int height, const std::string& name);
    ~cRegister();

    cRegister(const cRegister&) = delete;
    cRegister& operator=(const cRegister&) = delete;

    // The register's own picture, redrawn first when dirty or a colour
    // register. The register keeps ownership. Reads `colour`, the planes and
    // `dirty`, which a running core changes: only the thread that drives the
    // core, or one that it waits for, may call it.
    wxImage* Render();

    // A new grey picture of the contents, independent of the palette; the
    // caller owns it.
    wxImage* RenderRaw() const;

    std::string GetName() const;

    // Whether the contents and the picture could be allocated.
    bool HasStorage() const;

    // Contents back to 0.0 and the picture marked stale (the simulator's
    // Reset).
    void Clear();

    cArray* data = nullptr;
    char* name = nullptr;
    wxImage* image = nullptr;
    bool dirty = true;
    cArray* red = nullptr;
    cArray* green = nullptr;
    cArray* blue = nullptr;
    bool colour = false;

private:
    void DrawColourPlanes();
    void DrawThroughPalette();
};

#endif
