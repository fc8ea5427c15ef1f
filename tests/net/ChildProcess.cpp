/*
 * Runs a program as a child process through posix_spawn, with its standard output piped back for
 * ReadLine or written to a file, and its standard error discarded. Wait polls for exit until a
 * timeout and kills the child when it expires; reaped_ then keeps Signal, Wait and the destructor
 * from touching a pid that was already collected.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(std::vector<std::string> args, const std::string& outputFile) {
  int out[2] = {-1, -1};
  if (outputFile.empty() && ::pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFile.empty())
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // argv[0] is taken as a path; posix_spawn does no PATH search.
  if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (outputFile.empty()) {
    ::close(out[1]);
    output_ = ::fdopen(out[0], "r");
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_ != nullptr) std::fclose(output_);
}

std::string ChildProcess::ReadLine() {
  char line[4096] = {};
  // Gives an empty string at end of file or without a pipe; a line longer than 4095 characters
  // comes back in pieces.
  return output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr ? line : "";
}

void ChildProcess::Signal(int number) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, number);
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0 || reaped_) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      reaped_ = true;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reaped_ = true;
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
