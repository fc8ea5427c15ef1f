/*
 * Blocking helpers that survive EINTR: ConnectOrAbort completes an interrupted connect by waiting
 * for the socket to become writable and then reading SO_ERROR, while WaitReadable recomputes the
 * time left after each interruption, so retries do not restart the full timeout.
 */
#include "FuzzSockets.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

void ConnectOrAbort(int fd, const sockaddr* address, socklen_t size, const char* what)
{
    if (connect(fd, address, size) == 0) return;
    // An interrupted connect goes on in the background; its outcome is
    // known once the socket is writable.
    if (errno == EINTR) {
        pollfd entry{fd, POLLOUT, 0};
        int error = 0;
        socklen_t errorSize = sizeof error;
        while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
        }
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorSize) == 0 && error == 0) return;
        // Hands the socket's pending error to perror below.
        errno = error;
    }
    std::fprintf(stderr, "connecting to %s: ", what);
    std::perror(nullptr);
    std::abort();
}

bool WaitReadable(int fd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        // Once past the deadline it still polls once with a zero timeout.
        const int ready = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready >= 0 || errno != EINTR) return ready > 0;
    }
}
