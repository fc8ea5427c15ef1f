// Texts that run control shows.
#ifndef OLVEN_SIMULATOR_RUNTEXTS_H
#define OLVEN_SIMULATOR_RUNTEXTS_H

#include <cstdint>
#include <string>

extern const char kRuntimeErrorCaption[];

// The runtime-error box text; macroError marks a Step without debug
// information.
std::string RuntimeErrorText(int32_t pc, bool macroError);

#endif
