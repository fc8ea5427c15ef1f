#include "RunPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kNiceMost = -20;
constexpr int kNiceLeast = 19;

// setpriority on a thread id changes that thread alone.
id_t CallingThreadId()
{
    return static_cast<id_t>(syscall(SYS_gettid));
}

void RaiseToHighestGrantedNice()
{
    id_t tid = CallingThreadId();
    errno = 0;
    int current = getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0) {
        return;
    }
    // Without the right to lower it freely, the limit the system grants
    // (RLIMIT_NICE) decides; the first value accepted is the lowest one.
    for (int nice = kNiceMost; nice < current; ++nice) {
        if (setpriority(PRIO_PROCESS, tid, nice) == 0) {
            return;
        }
    }
}

} // namespace

void ApplyRunPriority(eRunPriority priority)
{
    // The thread inherits its creator's policy; it is made plain time-sharing
    // whatever that was.
    sched_param ordinary{};
    ordinary.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &ordinary);
    if (priority == eRunPriority::Lowest) {
        setpriority(PRIO_PROCESS, CallingThreadId(), kNiceLeast);
        return;
    }
    RaiseToHighestGrantedNice();
}
