/*
 * One NetState per process, built on the first call to Net.
 */
#include "NetState.h"

NetState& Net() {
  static NetState state;
  return state;
}
