// A program started by a test, with its standard output on a pipe (or in a
// file) and its standard error discarded; killed if the test leaves it
// running.
#ifndef OLVEN_TESTS_NET_CHILDPROCESS_H
#define OLVEN_TESTS_NET_CHILDPROCESS_H

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
 public:
  // args[0] is the program's path. With outputFile empty the output can be
  // read with ReadLine; otherwise it goes to that file.
  explicit ChildProcess(std::vector<std::string> args, const std::string& outputFile = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The next line of output, "" at its end.
  std::string ReadLine();
  void Signal(int number);
  // The exit status; -1 when the program did not exit normally or had to be
  // killed after timeout.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  bool reaped_ = false;
};

#endif
