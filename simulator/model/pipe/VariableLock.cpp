/*
 * Holds the single definition of the mutex that VariableLock.h declares extern.
 */
#include "VariableLock.h"

std::mutex gVariableLock;
