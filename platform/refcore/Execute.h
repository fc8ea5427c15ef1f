// Execution of one encoded instruction: what Simulate does.
#ifndef OLVEN_REFCORE_EXECUTE_H
#define OLVEN_REFCORE_EXECUTE_H

#include <cstdint>

namespace refcore {

// Returns the index of the next instruction.
int32_t simulate(const uint8_t* encoded);

} // namespace refcore

#endif
