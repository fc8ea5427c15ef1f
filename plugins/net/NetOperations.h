// The operations of Olven_Do.
#ifndef OLVEN_PLUGINS_NET_NETOPERATIONS_H
#define OLVEN_PLUGINS_NET_NETOPERATIONS_H

enum NetOp : int {
  NetConnect = 0,
  NetPoll = 1,
  NetSendFrame = 2,
  NetSendValue = 3,
  NetReceiveFrame = 4,
  NetReceiveValue = 5,
  NetNone = 6,
};

// The status of a NetSendFrame whose frame is not sent because of its
// size: larger than the largest packet that travels
// (QCLIENT_MAX_PACKET_SIZE with its header), negative or not a number.
constexpr int kFrameNotSent = 1;

// Performs one operation; -1 (and nothing done) for a code outside 0 to 6.
// Codes 0 to 6 give 0 whatever they did, but for kFrameNotSent.
int DoNetOperation(int code, void* argument1, void* argument2, void* argument3, void* argument4);

// The stop entry points, from any thread: the waits of the operation in
// progress end within a second (a receive then receives nothing, a send
// held back by the relay is cut short), in QClient as well. Operations that
// begin after it wait as usual.
void StopWaits();

#endif
