#pragma once
// The network class: a TCP client whose receive thread turns each block
// into an "on_receive" event of the object.

#include <cstddef>
#include <cstdint>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct NetworkRecord {
  ObjectHeaderLayout header;
  int32_t state;
  ScriptString* host;
  int32_t port;
  uint32_t timeout;  // declared, used by nothing
  bool async;
  uint64_t socket;  // the descriptor in the low 32 bits; kNoSocket for none
};
static_assert(offsetof(NetworkRecord, state) == sizeof(ObjectHeaderLayout));

inline constexpr uint64_t kNoSocket = 0x00000000FFFFFFFFull;
inline constexpr int32_t kNetworkConnected = 1;
inline constexpr int32_t kNetworkDisconnected = 2;
// The largest block one receive takes.
inline constexpr size_t kNetworkBlockSize = 2048;

void networkInit(NetworkRecord* record);     // "C1"
void networkDestroy(NetworkRecord* record);  // "D1": closes a connection left open
void networkConnect(NetworkRecord* record);
void networkDisconnect(NetworkRecord* record);
ScriptString* networkSendString(NetworkRecord* record, ScriptString* text);  // always null

}  // namespace quarix
