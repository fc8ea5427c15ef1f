// Command line of qnet-relay.
#ifndef OLVEN_QCLIENT_RELAYOPTIONS_H
#define OLVEN_QCLIENT_RELAYOPTIONS_H

#include <string>
#include <vector>

#include "RelayServer.h"

namespace qnet {

extern const char* const kRelayUsage;

enum class OptionsResult { Run, ShowHelp, Invalid };

// Reads --port N, --bind ADDRESS and --keep-alive SECONDS (also as
// --port=N and so on) into config; error names the offending argument when
// Invalid.
OptionsResult ParseRelayOptions(const std::vector<std::string>& args, RelayConfig& config,
                                std::string& error);

}  // namespace qnet

#endif
