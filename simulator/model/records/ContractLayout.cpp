// The records the core reads and writes in place must match the plain-C
// contract byte for byte; any drift on either side fails the build here.
#include "Array.h"
#include "Kernel.h"
#include "Linkmap.h"
#include "Register.h"
#include "Variable.h"

#include "OlvenCore.h"

#include <cstddef>

// cArray has a virtual destructor, so it is not standard-layout and offsetof
// is only conditionally supported; g++ gives the plain C offsets we check.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static_assert(sizeof(cArray) == sizeof(CoreArray), "cArray size");
static_assert(offsetof(cArray, data) == offsetof(CoreArray, data), "cArray data");
static_assert(offsetof(cArray, width) == offsetof(CoreArray, width), "cArray width");
static_assert(offsetof(cArray, height) == offsetof(CoreArray, height), "cArray height");

#pragma GCC diagnostic pop

static_assert(sizeof(cRegister) == sizeof(CoreRegister), "cRegister size");
static_assert(offsetof(cRegister, data) == offsetof(CoreRegister, data), "cRegister data");
static_assert(offsetof(cRegister, name) == offsetof(CoreRegister, name), "cRegister name");
static_assert(offsetof(cRegister, image) == offsetof(CoreRegister, image), "cRegister image");
static_assert(offsetof(cRegister, dirty) == offsetof(CoreRegister, dirty), "cRegister dirty");
static_assert(offsetof(cRegister, red) == offsetof(CoreRegister, red), "cRegister red");
static_assert(offsetof(cRegister, green) == offsetof(CoreRegister, green), "cRegister green");
static_assert(offsetof(cRegister, blue) == offsetof(CoreRegister, blue), "cRegister blue");
static_assert(offsetof(cRegister, colour) == offsetof(CoreRegister, colour), "cRegister colour");

static_assert(sizeof(cVariable) == sizeof(CoreVariable), "cVariable size");
static_assert(offsetof(cVariable, value) == offsetof(CoreVariable, value), "cVariable value");
static_assert(offsetof(cVariable, name) == offsetof(CoreVariable, name), "cVariable name");

static_assert(sizeof(cKernel) == sizeof(CoreKernel), "cKernel size");
static_assert(offsetof(cKernel, size) == offsetof(CoreKernel, size), "cKernel size field");
static_assert(offsetof(cKernel, coefficients) == offsetof(CoreKernel, coefficients), "cKernel coefficients");

static_assert(sizeof(cLinkmap) == sizeof(CoreLinkmap), "cLinkmap size");
static_assert(offsetof(cLinkmap, index) == offsetof(CoreLinkmap, index), "cLinkmap index");
