// One client connection to qnet-relay, with the packets received so far
// kept in one queue per sending peer. Nothing runs in the background: data
// moves only inside Poll, Send and SendRequest.
#ifndef OLVEN_QCLIENT_QNETCLIENT_H
#define OLVEN_QCLIENT_QNETCLIENT_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "QnetWire.h"

namespace qnet {

enum ConnectResult : int {
  kConnected = 0,
  kInvalidArguments = 1,  // address or name unusable
  kUnreachable = 2,       // no relay answered at that address
  kNotAccepted = 3,       // the relay refused the name or did not answer
};

class QnetClient {
 public:
  // Packets that have arrived but not been taken are bounded; what arrives
  // beyond this is dropped, so a script that never reads cannot exhaust memory.
  static constexpr std::size_t kMaxQueuedBytes = 64u * 1024u * 1024u;
  static constexpr int kConnectTimeoutMs = 5000;
  static constexpr int kSendStallTimeoutMs = 10000;

  QnetClient() = default;
  QnetClient(const QnetClient&) = delete;
  QnetClient& operator=(const QnetClient&) = delete;
  ~QnetClient();

  // Connects to the relay at "host:port" under name; an existing connection
  // is closed first.
  ConnectResult Connect(const std::string& address, const std::string& name);
  void Disconnect();
  bool IsConnected() const { return fd_ >= 0; }

  // Takes in what has arrived, waiting up to timeoutMs for the first byte.
  void Poll(int timeoutMs);

  // Hands one packet to the relay for peer; returns once it is written.
  // False when the packet or peer name is out of bounds or the connection
  // is lost.
  bool Send(const std::string& peer, const void* data, std::size_t size);
  bool SendRequest(const std::string& peer);

  // Takes the oldest packet from peer: copies at most capacity bytes into
  // buffer and sets size to the packet's whole length.
  bool TakePacket(const std::string& peer, void* buffer, std::size_t capacity, std::size_t& size);
  std::size_t CountPackets(const std::string& peer) const;
  void ClearPackets();
  // Takes the name of the oldest peer that asked for data.
  bool TakeRequest(std::string& peer);

 private:
  bool SendMessage(MessageType type, const std::string& peer, const void* data, std::size_t size);
  bool AwaitWelcome(int timeoutMs);
  // False when the relay broke the framing or closed the connection.
  bool ReadAndDispatch();
  void Dispatch(Message& message);

  int fd_ = -1;
  MessageReader reader_;
  std::map<std::string, std::deque<std::vector<std::uint8_t>>> packets_;
  std::deque<std::string> requests_;
  std::size_t queuedBytes_ = 0;
  bool welcomed_ = false;
  bool refused_ = false;
};

}  // namespace qnet

#endif
