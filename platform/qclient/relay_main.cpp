// qnet-relay: the meeting point of QClient connections.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "RelayOptions.h"
#include "RelayServer.h"

namespace {

// This is the server the signal handler stops. It is set only between a successful Start and the
// end of Run.
qnet::RelayServer* gServer = nullptr;

// This runs in signal context and relies on Stop being callable from a signal handler.
void StopOnSignal(int) {
  if (gServer != nullptr) gServer->Stop();
}

void InstallStopHandler(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = StopOnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  qnet::RelayConfig config;
  std::string error;
  switch (qnet::ParseRelayOptions(std::vector<std::string>(argv + 1, argv + argc), config, error)) {
    case qnet::OptionsResult::ShowHelp:
      std::fputs(qnet::kRelayUsage, stdout);
      return 0;
    case qnet::OptionsResult::Invalid:
      std::fprintf(stderr, "qnet-relay: %s\n%s", error.c_str(), qnet::kRelayUsage);
      return 2;
    case qnet::OptionsResult::Run:
      break;
  }
  // With SIGPIPE ignored, writing to a client that has closed fails with an error instead of
  // ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  qnet::RelayServer server(config);
  if (!server.Start(error)) {
    std::fprintf(stderr, "qnet-relay: %s\n", error.c_str());
    return 1;
  }
  // The pointer is set before the handlers are installed, so a handler never finds a server that
  // has not started.
  gServer = &server;
  InstallStopHandler(SIGINT);
  InstallStopHandler(SIGTERM);
  // An IPv6 address is bracketed, so that the text can be given to Connect.
  const bool ipv6 = config.bindAddress.find(':') != std::string::npos;
  std::printf("listening on %s%s%s:%u\n", ipv6 ? "[" : "", config.bindAddress.c_str(), ipv6 ? "]" : "",
              static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  server.Run();
  // The pointer is cleared before the server is destroyed, so a late signal reaches no dead
  // object.
  gServer = nullptr;
  return 0;
}
