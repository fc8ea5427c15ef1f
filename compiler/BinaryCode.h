// The binary code block: the simulation core's encoding of every instruction.
#ifndef OLVEN_COMPILER_BINARYCODE_H
#define OLVEN_COMPILER_BINARYCODE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CoreInterface.h"
#include "InstructionList.h"
#include "Records.h"

// The core name as written when it names an existing file, else the
// program's cores/ folder + the name.
std::string CorePath(const std::string& coreName);

// Binds the core at `path` (a path without a folder names a file in the
// current folder); an ERROR at `location` when it is not ready. The binding
// stays loaded until the program ends.
const cCoreInterface& BindCore(const std::string& path, const cSourceLine& location);

// Receives the binary code piece by piece, in order.
using BinaryPieceSink = std::function<void(const std::vector<uint8_t>& piece)>;

// Instruction i's encoding at offset i x stride, zero-padded to the stride,
// handed to `sink` in pieces of about 256 KB (the code of a long script
// is as large as its instruction list and need not be held whole). A stride
// outside 1 to 4096 (the encoding buffer) is an ERROR at `location`.
void EncodeBinaryCode(const cCoreInterface& core, const cInstructionList& instructions,
                      const cSourceLine& location, const BinaryPieceSink& sink);

#endif
