#pragma once
// Messages between layers and engine instances: the global "send" and the
// deprecated "broadcast" natives, the SERVICEMANAGER record and its
// natives, and the upload progress relay of the http object.

#include <cstdint>
#include <memory>
#include <string>

#include "script/record_layouts.h"
#include "net/ipc/service_manager.h"
#include "script/script_string.h"

namespace quarix {

// What messaging needs from the runtime host.
class MessagingHost {
public:
  virtual ~MessagingHost() = default;
  // "on_receive" with no target to every root layer, under the root list's
  // reader lock taken once for the whole walk.
  virtual void postReceiveToRootLayers(const std::string& utf8) = 0;
  // The service manager of the layer running on this thread, or null.
  virtual QuarixRuntime::ServiceManager* runningServiceManager() = 0;
  // "on_progress" on a record's layer, aimed at the record.
  virtual void postProgress(void* layer, void* target, int32_t done, int32_t total) = 0;
  // "on_complete" and "on_error" (with its text) on a record's layer, aimed at the record.
  virtual void postComplete(void* layer, void* target) = 0;
  virtual void postError(void* layer, void* target, const std::string& text) = 0;
  // "on_receive" with the text on a record's layer, aimed at the record.
  virtual void postReceive(void* layer, void* target, const std::string& text) = 0;
  // "on_minimize" and "on_resize" on a record's layer, aimed at the record.
  virtual void postMinimize(void* /*layer*/, void* /*target*/) {}
  virtual void postResize(void* /*layer*/, void* /*target*/) {}
};

// The host installed at start-up, or null (tests without a layer).
MessagingHost* messagingHost();

bool messagingSend(ScriptString* text);            // global "send": always true
bool messagingBroadcast(ScriptString* text);       // "broadcast"
bool messagingBroadcastAsync(ScriptString* text);  // "broadcast_async"
bool messagingBroadcastSync(ScriptString* text);   // "broadcast_sync"

// SERVICEMANAGER: the header, then one shared reference to a manager.
struct ServiceManagerRecord {
  ObjectHeaderLayout header;
  std::shared_ptr<QuarixRuntime::ServiceManager> manager;
};
static_assert(sizeof(ServiceManagerRecord) == sizeof(ObjectHeaderLayout) + 2 * sizeof(void*));

void serviceManagerInit(ServiceManagerRecord* record);     // "C1": an empty reference
void serviceManagerDestroy(ServiceManagerRecord* record);  // "D1": drops it, both words cleared
void bindServiceManager(ServiceManagerRecord* record, std::shared_ptr<QuarixRuntime::ServiceManager> manager);

void serviceManagerDiscover(ServiceManagerRecord* record);                       // "discover": 1000 ms
void serviceManagerDiscoverWithin(ServiceManagerRecord* record, int32_t wait);   // "discover"(ms)
uint32_t serviceManagerInstanceCount(ServiceManagerRecord* record, ScriptString* service);
void serviceManagerRegisterService(ServiceManagerRecord* record, ScriptString* service);
void serviceManagerRegisterSingleton(ServiceManagerRecord* record, ScriptString* name);
void serviceManagerRemoveSingleton(ServiceManagerRecord* record);
bool serviceManagerSend(ServiceManagerRecord* record, ScriptString* target, ScriptString* message);

// The http record's members that the relay reads and writes.
struct HttpProgressView {
  int32_t* state;  // "state": 5 stop_pending, 6 stopped
  bool* async;     // "async"
  void* layer;     // the record's LAYER
};
inline constexpr int32_t kHttpStopPending = 5;
inline constexpr int32_t kHttpStopped = 6;
// libcurl's progress figures for an upload: 0 to go on, -1 to abort.
int relayTransferProgress(void* record, const HttpProgressView& view, double downloadTotal, double downloaded,
                          double uploadTotal, double uploaded);

}  // namespace quarix
