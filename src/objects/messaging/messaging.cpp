/*
 * Carries the script's messaging calls to whatever the process has installed: each native turns
 * its script strings into UTF-8 and hands them to the messaging host or to a service manager. The
 * host is looked up again on each use, and a missing host or manager turns the call into nothing,
 * false or zero. Service manager calls go through the shared reference in the record, which has to
 * be initialised before it is bound or used. The upload relay works on an http record's state
 * word, which another thread may be writing.
 */
#include "objects/messaging/messaging.h"

#include <atomic>

#include <cstring>
#include <new>

#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {

// The runtime host installs it; without one nothing is delivered.
MessagingHost* messagingHost() { return services().find<MessagingHost>(); }

namespace {

constexpr int32_t kDefaultDiscoverWait = 1000;

// Gives null both for a null record and for one with no manager bound, so callers need a single
// test. The pointer is borrowed: the record's reference must stay in place until the call is over.
QuarixRuntime::ServiceManager* managerOf(ServiceManagerRecord* record) {
  return record ? record->manager.get() : nullptr;
}

// Casting a double that int32_t cannot hold is undefined, so such values become 0. The negated
// test also catches NaN, which fails both comparisons. 1536.9 gives 1536, and 3000000000.0 gives
// 0.
int32_t truncated(double value) {
  if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

bool messagingSend(ScriptString* text) {
  if (MessagingHost* host = messagingHost()) host->postReceiveToRootLayers(toUtf8OrEmpty(text));
  return true;
}

bool messagingBroadcast(ScriptString* text) {
  logPrintf(kLogWarning, "broadcast_async() deprecated, use ServiceManager instead.");
  MessagingHost* host = messagingHost();
  QuarixRuntime::ServiceManager* manager = host ? host->runningServiceManager() : nullptr;
  if (!manager) return false;
  return manager->send("*", toUtf8OrEmpty(text));
}

bool messagingBroadcastAsync(ScriptString* text) {
  logPrintf(kLogWarning, "broadcast_async() deprecated, use ServiceManager instead.");
  return messagingBroadcast(text);
}

bool messagingBroadcastSync(ScriptString* text) {
  logPrintf(kLogWarning, "broadcast_sync() deprecated, use ServiceManager instead.");
  return messagingBroadcast(text);
}

void serviceManagerInit(ServiceManagerRecord* record) {
  if (!record) return;
  // Starts the member's lifetime in storage the caller already holds. A later bind assigns over
  // it, and assignment releases the old value, so it must find a real empty reference there.
  new (&record->manager) std::shared_ptr<QuarixRuntime::ServiceManager>();
}

void serviceManagerDestroy(ServiceManagerRecord* record) {
  if (!record) return;
  record->manager.~shared_ptr();
  // The destructor leaves the old pointers in the bytes; clearing them keeps a later look at the
  // record from finding a manager that may be gone.
  std::memset(static_cast<void*>(&record->manager), 0, sizeof record->manager);
}

void bindServiceManager(ServiceManagerRecord* record, std::shared_ptr<QuarixRuntime::ServiceManager> manager) {
  if (!record) return;
  record->manager = std::move(manager);
}

void serviceManagerDiscover(ServiceManagerRecord* record) { serviceManagerDiscoverWithin(record, kDefaultDiscoverWait); }

void serviceManagerDiscoverWithin(ServiceManagerRecord* record, int32_t wait) {
  if (auto* manager = managerOf(record)) manager->queryServices(wait);
}

uint32_t serviceManagerInstanceCount(ServiceManagerRecord* record, ScriptString* service) {
  auto* manager = managerOf(record);
  return manager ? manager->instanceCount(toUtf8OrEmpty(service)) : 0;
}

void serviceManagerRegisterService(ServiceManagerRecord* record, ScriptString* service) {
  if (auto* manager = managerOf(record)) manager->registerService(toUtf8OrEmpty(service));
}

void serviceManagerRegisterSingleton(ServiceManagerRecord* record, ScriptString* name) {
  if (auto* manager = managerOf(record)) manager->registerSingleton(toUtf8OrEmpty(name));
}

void serviceManagerRemoveSingleton(ServiceManagerRecord* record) {
  if (auto* manager = managerOf(record)) manager->clearSingletonFlags();
}

bool serviceManagerSend(ServiceManagerRecord* record, ScriptString* target, ScriptString* message) {
  auto* manager = managerOf(record);
  return manager ? manager->send(toUtf8OrEmpty(target), toUtf8OrEmpty(message)) : false;
}

int relayTransferProgress(void* record, const HttpProgressView& view, double downloadTotal, double downloaded,
                          double uploadTotal, double uploaded) {
  if (!record || !view.state) return 0;
  // The worker thread asks while the window thread may write "stop_pending".
  std::atomic_ref<int32_t> state(*view.state);
  int32_t expected = kHttpStopPending;
  // Swaps 5 for 6 in one step and leaves any other state alone, so a value written meanwhile by
  // the window thread is not lost.
  if (state.compare_exchange_strong(expected, kHttpStopped, std::memory_order_acq_rel)) return -1;
  MessagingHost* host = messagingHost();
  if (view.async && *view.async && host) {
    // Both directions are summed: 100 of 400 down and 50 of 600 up is posted as 150 of 1000.
    host->postProgress(view.layer, record, truncated(downloaded + uploaded), truncated(downloadTotal + uploadTotal));
  }
  return 0;
}

}  // namespace quarix
