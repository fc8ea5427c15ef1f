// A QClient sender that ends its process right after its last send, as a
// script does:
//   send_and_exit <relay address> <own name> <peer> <packets> <bytes each>
// sends the numbered packets 0 to packets - 1, prints "sent" once every send
// has returned, and exits at once, without closing anything itself.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "NumberedPacket.h"
#include "QnetClient.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const int packets = std::atoi(argv[4]);
  const std::size_t size = std::strtoul(argv[5], nullptr, 10);
  // The client outlives main: the process ends with it still connected.
  auto* client = new qnet::QnetClient;
  if (client->Connect(argv[1], argv[2]) != qnet::kConnected) return 1;
  for (int i = 0; i < packets; ++i) {
    const auto packet = NumberedPacket(i, size);
    if (!client->Send(argv[3], packet.data(), packet.size())) return 1;
  }
  std::printf("sent\n");
  std::fflush(stdout);
  ::_exit(0);
}
