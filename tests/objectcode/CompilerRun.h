// Runs OlvenComp as a program in a folder of its own, with the test core's
// environment, and reads back what it wrote.
#ifndef OLVEN_TESTS_OBJECTCODE_COMPILERRUN_H
#define OLVEN_TESTS_OBJECTCODE_COMPILERRUN_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

struct cCompilerRun {
    std::string out;  // everything printed on standard output
    int status = -1;  // exit status, -1 when the program did not exit
};

using cEnvironment = std::vector<std::pair<std::string, std::string>>;

// OlvenComp `args` run in `folder`, standard error discarded.
inline cCompilerRun RunCompiler(const std::string& folder, const std::vector<std::string>& args,
                                const cEnvironment& environment = {})
{
    cCompilerRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(pipeEnds[0]);
        if (chdir(folder.c_str()) != 0) _exit(127);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(OLVEN_COMPILER_PATH));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(OLVEN_COMPILER_PATH, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text part of a description file (up to and including the line feed of
// "BINARY-CODE") and the binary code after it.
inline std::pair<std::string, std::string> SplitDescription(const std::string& file)
{
    const std::string keyword = "\nBINARY-CODE\n";
    const size_t at = file.find(keyword);
    if (at == std::string::npos) return {file, std::string()};
    const size_t binary = at + keyword.size();
    return {file.substr(0, binary), file.substr(binary)};
}

#endif
