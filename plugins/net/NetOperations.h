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

// Performs one operation; 0 for codes 0 to 6 whatever they did, -1 (and
// nothing done) for any other code.
int DoNetOperation(int operation, void* argument1, void* argument2, void* argument3, void* argument4);

// Raises or lowers the stop: while raised, the waits of the operations end
// within a second (a receive then receives nothing), in QClient as well.
void SetStopped(bool stopped);

#endif
