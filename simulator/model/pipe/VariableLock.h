// gVariableLock guards the variable list against the pipe-server thread: the
// loader and the unloader hold it while they rebuild or free the list, the
// server while it looks a variable up.
#ifndef OLVEN_SIMULATOR_VARIABLELOCK_H
#define OLVEN_SIMULATOR_VARIABLELOCK_H

#include <mutex>

extern std::mutex gVariableLock;

#endif
