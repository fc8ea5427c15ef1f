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

#include <string>

struct cCompilerProcess {
    std::string out;       // what it printed on stdout
    int exitStatus = -1;   // -1 when a signal ended it
    int signal = 0;        // the signal that ended it, or 0
    double cpuSeconds = 0; // user and system time
    long peakKiB = 0;
};

inline double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// `compiler` on `script` at error level 2, in the script's folder, ended by
// the kernel after `cpuLimitSeconds` of processor time.
inline cCompilerProcess RunCompilerWithin(const std::string& compiler, const std::string& script,
                                          rlim_t cpuLimitSeconds)
{
    cCompilerProcess run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{cpuLimitSeconds, cpuLimitSeconds};
        setrlimit(RLIMIT_CPU, &limit);
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(pipeEnds[0]);
        execl(compiler.c_str(), compiler.c_str(), script.c_str(), "2", static_cast<char*>(nullptr));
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
    run.peakKiB = usage.ru_maxrss;
    return run;
}

#endif
