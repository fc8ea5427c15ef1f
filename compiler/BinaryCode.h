// The binary code block: the simulation core's encoding of every instruction.
#ifndef OLVEN_COMPILER_BINARYCODE_H
#define OLVEN_COMPILER_BINARYCODE_H

#include <cstdint>
#include <string>
#include <vector>

#include "CoreInterface.h"
#include "Records.h"

// The core name as written when it names an existing file, else the
// program's cores/ folder + the name.
std::string CorePath(const std::string& coreName);

// Binds the core at `path`; an ERROR at `location` when it is not ready. The
// binding stays loaded until the program ends.
const cCoreInterface& BindCore(const std::string& path, const cSourceLine& location);

// Instruction i's encoding at offset i x stride, zero-padded to the stride.
// A stride outside 1 to 4096 (the encoding buffer) is an ERROR at `location`.
std::vector<uint8_t> EncodeBinaryCode(const cCoreInterface& core, const std::vector<cInstruction>& instructions,
                                      const cSourceLine& location);

#endif
