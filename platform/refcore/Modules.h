// The plug-in modules that a simulation imports: loaded by LinkModules, called
// by the `module` instruction and by the four run brackets.
#ifndef OLVEN_REFCORE_MODULES_H
#define OLVEN_REFCORE_MODULES_H

#include "CoreState.h"

#include <cstdint>

namespace refcore {

// Closes the modules of the previous link, then loads and opens each path.
void linkModules(const char* const* paths, int32_t count);

// Calls one of the run brackets (e.g. &ModuleBinding::startSimRun) of every
// module that is bound.
void callEveryModule(ModuleRunProc ModuleBinding::*bracket);

} // namespace refcore

#endif
