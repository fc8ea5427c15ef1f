// cKernel - the N x N coefficients of a convolution kernel, shared with the
// simulation core (layout checked in ContractLayout.cpp). A kernel keeps no
// name.
#ifndef OLVEN_SIMULATOR_ARRAY_KERNEL_H
#define OLVEN_SIMULATOR_ARRAY_KERNEL_H

#include <cstdint>

class cArray;

class cKernel {
public:
    explicit cKernel(uint8_t size);
    ~cKernel();

    cKernel(const cKernel&) = delete;
    cKernel& operator=(const cKernel&) = delete;

    // Replaces the coefficients with size x size zeros.
    void Create(uint8_t size);

    uint8_t size = 0;
    cArray* coefficients = nullptr;
};

#endif
