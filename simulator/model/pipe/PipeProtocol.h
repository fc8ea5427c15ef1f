// The variable-query protocol of the simulator's pipe: the byte layout of a
// request and of a reply, and the lookup that answers a request. Nothing here
// touches a socket or a window.
//
// A client sends one 72-byte cPipeRequest; when it asks for "var" it gets a
// 16-byte cPipeReply followed by a second message holding the variable's
// value as a 4-byte float. The wire is little-endian, the host's own order.
#ifndef OLVEN_SIMULATOR_PIPEPROTOCOL_H
#define OLVEN_SIMULATOR_PIPEPROTOCOL_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pipe's records are little-endian on the wire");

class cSimulation;
class cVariable;

struct cPipeRequest {
    char command[8]; // "var" asks for a variable; NUL-terminated unless 8 long
    char name[64];   // the variable's name; may fill all 64 bytes without a NUL
};
static_assert(sizeof(cPipeRequest) == 72, "a request is one 72-byte message");
static_assert(offsetof(cPipeRequest, name) == 8, "the name follows the 8-byte command");

struct cPipeReply {
    uint8_t found = 0;     // 1 when a variable of that name exists
    uint8_t unused = 0;
    uint16_t reserved = 0;
    int32_t valueSize = 4; // the size of the value message that follows
    int32_t zero1 = 0;
    int32_t zero2 = 0;
};
static_assert(sizeof(cPipeReply) == 16, "a reply header is one 16-byte message");
static_assert(offsetof(cPipeReply, valueSize) == 4, "the value size sits at offset 4");

constexpr size_t kPipeValueSize = sizeof(float);
static_assert(kPipeValueSize == 4, "the value message is one 32-bit float");

// What a lookup finds: whether the name matched and the value to send.
struct cPipeAnswer {
    bool bFound = false;
    float value = 0.0f;
};

// Finds a variable by its name as the simulator holds it. Runs with
// gVariableLock held.
using cVariableLookup = std::function<cPipeAnswer(const std::string& name)>;

// True when the command word (up to its NUL, at most 8 bytes) is "var".
bool IsVariableRequest(const cPipeRequest& request);

// The name up to its NUL or the end of its 64 bytes, without the white space
// (blank, tab, line feed, carriage return, vertical tab, form feed) at
// either end.
std::string RequestedName(const cPipeRequest& request);

// Searches the first `count` entries of the list, each a record, for `name` (exact bytes,
// case counts); the last match wins. Without a match the answer carries the
// value of variable 0, and 0.0 when there is no variable. The caller holds
// gVariableLock; values the core writes meanwhile are copied with one 32-bit
// load, so the answer holds the old or the new value, never a mixture.
cPipeAnswer LookupVariable(const std::vector<cVariable*>& variables, int32_t count, const std::string& name);

// The same over a simulation's variable list; no simulation answers nothing
// found and 0.0.
cPipeAnswer LookupVariable(const cSimulation* simulation, const std::string& name);

#endif
