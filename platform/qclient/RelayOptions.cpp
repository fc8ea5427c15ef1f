/*
 * Parses the relay's command line into a RelayConfig, leaving every field that is not given at the
 * value it had on entry. Each option takes its value after '=' in the same argument or from the
 * next argument. Parsing stops at the first help flag or error, so later arguments are not
 * examined, while settings read before an error stay in config.
 */
#include "RelayOptions.h"

namespace qnet {

const char* const kRelayUsage =
    "usage: qnet-relay [--port N] [--bind ADDRESS] [--keep-alive SECONDS]\n"
    "  --port N        TCP port to listen on (default 7077; 0 picks a free one)\n"
    "  --bind ADDRESS  address to listen on (default 127.0.0.1, this machine only)\n"
    "  --keep-alive SECONDS\n"
    "                  how long a client may stay silent, and take for one packet\n"
    "                  (default 60, at most 86400)\n"
    "Prints \"listening on ADDRESS:PORT\" once ready; stops on SIGINT or SIGTERM.\n";

namespace {

// A decimal number from 0 to max, at most five digits.
bool ParseNumber(const std::string& text, unsigned max, unsigned& value) {
  // Five digits keep value under 100000, so nothing overflows; leading zeros pass, "00080" giving
  // 80.
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= max;
}

bool ParsePort(const std::string& text, std::uint16_t& port) {
  unsigned value = 0;
  // Unlike the connecting side, 0 passes here and asks for a free port; the 65535 cap keeps the
  // cast lossless.
  if (!ParseNumber(text, 65535, value)) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// Whole seconds, at least one; a day at most, which keeps the milliseconds
// told to clients well within their field.
bool ParseKeepAlive(const std::string& text, int& keepAliveMs) {
  constexpr unsigned kMaxSeconds = 86400;
  unsigned seconds = 0;
  if (!ParseNumber(text, kMaxSeconds, seconds) || seconds == 0) return false;
  // 86400 seconds give 86,400,000 ms, within both int and the uint32 Welcome field.
  keepAliveMs = static_cast<int>(seconds * 1000);
  return true;
}

}  // namespace

OptionsResult ParseRelayOptions(const std::vector<std::string>& args, RelayConfig& config,
                                std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    bool hasValue = false;
    const std::size_t equals = option.find('=');
    // Only an argument starting with "--" is split: "--port=80" gives "--port" and "80", while
    // "-h=1" stays whole and is unknown.
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
      hasValue = true;
    }
    // Help wins over everything after it: "--help --port x" shows help without reading the port.
    if (option == "--help" || option == "-h") return OptionsResult::ShowHelp;
    if (option != "--port" && option != "--bind" && option != "--keep-alive") {
      error = "unknown option: " + args[i];
      return OptionsResult::Invalid;
    }
    // The next argument is taken whatever it looks like: "--bind --port" binds to "--port".
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        error = "missing value for " + option;
        return OptionsResult::Invalid;
      }
      value = args[++i];
    }
    if (option == "--port" && !ParsePort(value, config.port)) {
      error = "invalid port: " + value;
      return OptionsResult::Invalid;
    }
    if (option == "--keep-alive" && !ParseKeepAlive(value, config.keepAliveMs)) {
      error = "invalid keep-alive time: " + value;
      return OptionsResult::Invalid;
    }
    // Only emptiness is checked here; the address is resolved when the relay starts listening.
    if (option == "--bind") {
      if (value.empty()) {
        error = "empty bind address";
        return OptionsResult::Invalid;
      }
      config.bindAddress = value;
    }
  }
  // A repeated option overwrites the earlier one: "--port 1 --port 2" leaves 2.
  return OptionsResult::Run;
}

}  // namespace qnet
