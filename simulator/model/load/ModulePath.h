// Where the core finds a module named in the MODULES section: the entry
// itself when it names an existing file (relative to the current directory),
// otherwise the program's plugins/ folder.
#ifndef OLVEN_SIMULATOR_MODULEPATH_H
#define OLVEN_SIMULATOR_MODULEPATH_H

#include <string>

std::string ResolveModulePath(const std::string& entry, const std::string& programDir);

#endif
