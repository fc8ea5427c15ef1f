// OlvenComp as a separate process, held to a processor-time budget.
//
// Work that grows faster than its script shows as processor time, which a
// loaded machine does not inflate the way it does the time on the clock.
// The child gets a hard limit on that time: the kernel ends a compiler that
// runs past it, so a test of such work fails within the limit instead of
// waiting minutes for an old fault to finish.
#ifndef OLVEN_TESTS_COMPILER_FRONT_COMPILERPROCESS_H
#define OLVEN_TESTS_COMPILER_FRONT_COMPILERPROCESS_H

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

struct cCompilerProcess {
    std::string out;       // what it printed on stdout
    int exitStatus = -1;   // -1 when a signal ended it
    int signal = 0;        // the signal that ended it, or 0
    double cpuSeconds = 0; // user and system time
    double seconds = 0;    // time on the clock
    long peakKiB = 0;
};

// What the child may use; 0 leaves a limit off.
struct cCompilerLimits {
    rlim_t cpuSeconds = 0;        // processor time, after which the kernel ends it
    rlim_t addressSpaceBytes = 0; // all the memory it may map
    unsigned alarmSeconds = 0;    // time on the clock, for a compiler that waits rather than works
    // The whole environment it gets, as NAME=value; empty for this process's.
    std::vector<std::string> environment;
};

inline cCompilerLimits CpuLimit(rlim_t seconds)
{
    cCompilerLimits limits;
    limits.cpuSeconds = seconds;
    return limits;
}

inline double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// `compiler` on `script` at error level 2, held to `limits`.
inline cCompilerProcess RunCompilerWithin(const std::string& compiler, const std::string& script,
                                          const cCompilerLimits& limits)
{
    cCompilerProcess run;
    std::vector<std::string> environment = limits.environment;
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment) environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);
    char* const arguments[] = {const_cast<char*>(compiler.c_str()), const_cast<char*>(script.c_str()),
                               const_cast<char*>("2"), nullptr};
    const auto start = std::chrono::steady_clock::now();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        if (limits.cpuSeconds != 0) {
            const rlimit limit{limits.cpuSeconds, limits.cpuSeconds};
            setrlimit(RLIMIT_CPU, &limit);
        }
        if (limits.addressSpaceBytes != 0) {
            const rlimit limit{limits.addressSpaceBytes, limits.addressSpaceBytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (limits.alarmSeconds != 0) alarm(limits.alarmSeconds);
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(pipeEnds[0]);
        if (limits.environment.empty())
            execv(compiler.c_str(), arguments);
        else
            execve(compiler.c_str(), arguments, environmentPointers.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[1 << 16];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    return run;
}

#endif
