/* QClient: the network client library that olven2qnet loads at run time
 * (QClient.so beside the host program). It talks to a qnet-relay; every
 * client registers a name there, and packets are addressed by name.
 *
 * A peer is a pointer to the NUL-terminated name of another client.
 * One connection per process; the calls expect one caller at a time, except
 * InterruptWaits, which any thread may call at any time. */
#ifndef OLVEN_QCLIENT_QCLIENT_H
#define OLVEN_QCLIENT_QCLIENT_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The largest packet that travels: 16 MiB. */
#define QCLIENT_MAX_PACKET_SIZE 16777216

/* Connect(address, name, unused, unused): address is the relay's
 * "host:port" text, name this client's name (1 to 64 bytes). Closes an
 * earlier connection first. 0 when connected; 1 for unusable arguments,
 * 2 when no relay answered, 3 when the relay refused the name. */
typedef int (*QClientConnectProc)(const void* address, const void* name, const void* unused3,
                                  const void* unused4);
/* Moves what has arrived into the per-peer queues. When the caller waits
 * for something to arrive, that is when its last call took nothing (a
 * CheckForClient or CountClientPackets, or a ReadPacketFromClient or
 * GetNextRequest that found nothing), it also waits up to ms milliseconds
 * for a whole packet or request, and returns as soon as one arrives; it
 * sleeps that long while not connected. Otherwise it returns as soon as what
 * has arrived is taken in, so that packets already there cost no wait. What
 * has arrived and not been read is bounded (32 MiB, bookkeeping included);
 * past that nothing more is taken in, and the relay holds the senders back,
 * until packets are read. */
typedef void (*QClientPollNetworkProc)(int32_t ms);
/* True when a packet from peer is waiting. */
typedef bool (*QClientCheckForClientProc)(const void* peer);
/* Takes the oldest packet from peer. *length holds the buffer's size on
 * entry; at most that many bytes are copied and *length is set to the
 * packet's whole size (larger than the buffer means it was cut short). */
typedef bool (*QClientReadPacketFromClientProc)(const void* peer, void* buffer, int32_t* length);
/* Sends one packet of length bytes to peer; returns when it is written,
 * waiting as long as the relay holds this sender back. Every packet
 * travels reliably and in order, whatever mode says. A packet of more than
 * QCLIENT_MAX_PACKET_SIZE bytes is not sent. */
typedef void (*QClientSendPacketToProc)(const void* packet, int32_t length, int32_t mode,
                                        const void* peer);
/* Drops every waiting packet and request. */
typedef void (*QClientClearAllPacketsProc)(void);
typedef void (*QClientDisconnectProc)(void);
/* The number of packets waiting from peer. */
typedef int32_t (*QClientCountClientPacketsProc)(const void* peer);
/* Asks peer for data: it finds this client's name with GetNextRequest. */
typedef void (*QClientRequestDataFromProc)(const void* peer);
/* Copies the name of the oldest client that asked for data into buffer
 * (NUL-terminated, cut to length - 1 bytes); false when none asked. */
typedef bool (*QClientGetNextRequestProc)(char* buffer, int32_t length);
/* Ends, within a twentieth of a second, the waits of the calls above that
 * are in progress, a send held back by the relay included; calls made after
 * it wait as usual. */
typedef void (*QClientInterruptWaitsProc)(void);

/* Call forms for a caller whose operation spans several calls (a poll, then
 * a send), so that a stop anywhere in the operation ends it. StopCount is
 * the number of InterruptWaits calls so far; the caller takes it as its
 * operation begins and hands it to every call of the operation, whose waits
 * then end on any InterruptWaits after that count, also one that came
 * before the call itself. Otherwise they are the calls above. */
typedef uint64_t (*QClientStopCountProc)(void);
typedef int (*QClientConnectSinceProc)(const void* address, const void* name, const void* unused3,
                                       const void* unused4, uint64_t stopCount);
typedef void (*QClientPollNetworkSinceProc)(int32_t ms, uint64_t stopCount);
typedef void (*QClientSendPacketToSinceProc)(const void* packet, int32_t length, int32_t mode,
                                             const void* peer, uint64_t stopCount);

#if defined(QCLIENT_BUILDING_LIBRARY)
#define QCLIENT_API __attribute__((visibility("default")))
int QCLIENT_API Connect(const void* address, const void* name, const void* unused3,
                        const void* unused4);
void QCLIENT_API PollNetwork(int32_t ms);
bool QCLIENT_API CheckForClient(const void* peer);
bool QCLIENT_API ReadPacketFromClient(const void* peer, void* buffer, int32_t* length);
void QCLIENT_API SendPacketTo(const void* packet, int32_t length, int32_t mode, const void* peer);
void QCLIENT_API ClearAllPackets(void);
void QCLIENT_API Disconnect(void);
int32_t QCLIENT_API CountClientPackets(const void* peer);
void QCLIENT_API RequestDataFrom(const void* peer);
bool QCLIENT_API GetNextRequest(char* buffer, int32_t length);
void QCLIENT_API InterruptWaits(void);
uint64_t QCLIENT_API StopCount(void);
int QCLIENT_API ConnectSince(const void* address, const void* name, const void* unused3,
                             const void* unused4, uint64_t stopCount);
void QCLIENT_API PollNetworkSince(int32_t ms, uint64_t stopCount);
void QCLIENT_API SendPacketToSince(const void* packet, int32_t length, int32_t mode, const void* peer,
                                   uint64_t stopCount);
#endif

#ifdef __cplusplus
}
#endif

#endif
