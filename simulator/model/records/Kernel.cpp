#include "Kernel.h"

#include "Array.h"

// Owns one heap cArray of size x size coefficients, which Create rebuilds zeroed and the
// destructor frees.
cKernel::cKernel(uint8_t kernelSize)
{
    Create(kernelSize);
}

cKernel::~cKernel()
{
    delete coefficients;
}

void cKernel::Create(uint8_t kernelSize)
{
    delete coefficients;
    size = kernelSize;
    coefficients = new cArray(kernelSize, kernelSize);
    coefficients->Clear();
}
