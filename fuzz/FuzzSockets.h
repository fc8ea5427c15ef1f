// Blocking socket calls for the fuzz targets that talk to a server in the
// same process. libFuzzer's timer signal interrupts them now and then; these
// carry on where they were interrupted.
#ifndef OLVEN_FUZZ_FUZZSOCKETS_H
#define OLVEN_FUZZ_FUZZSOCKETS_H

#include <sys/socket.h>

// connect() on a blocking socket; aborts when the server cannot be reached.
void ConnectOrAbort(int fd, const sockaddr* address, socklen_t size, const char* what);

// True when fd is readable (or closed) within timeoutMs.
bool WaitReadable(int fd, int timeoutMs);

#endif
