/*
 * Lets the service managers of one process find and message each other through a shared hub. The
 * hub keeps weak references, so membership does not keep a manager alive; a lookup turns them into
 * strong ones under the hub's lock, and the caller walks that list with the lock released. Each
 * manager guards its services, singletons and queue with a lock of its own, and listeners run with
 * neither lock held, on the thread that sends or enables dispatch.
 */
#include "objects/messaging/service_manager.h"

#include <algorithm>

namespace quarix::QuarixRuntime {

std::shared_ptr<InProcessServiceManager> InProcessServiceManager::create(MessageHub& hub, Listener listener) {
  // The constructor is private, which rules out make_shared. Joining waits until the shared
  // pointer exists because the hub's weak reference is made from it.
  std::shared_ptr<InProcessServiceManager> manager(new InProcessServiceManager(hub, std::move(listener)));
  hub.join(manager);
  return manager;
}

InProcessServiceManager::InProcessServiceManager(MessageHub& hub, Listener listener)
    : hub_(hub), listener_(std::move(listener)) {}

// The hub is held by reference and must outlive its managers.
InProcessServiceManager::~InProcessServiceManager() { hub_.leave(this); }

// In-process peers answer at once: there is nothing to wait for.
void InProcessServiceManager::queryServices(int32_t) {}

uint32_t InProcessServiceManager::instanceCount(const std::string& service) {
  uint32_t count = 0;
  for (const auto& peer : hub_.peersOf(this)) count += peer->offers(service) ? 1 : 0;
  return count;
}

void InProcessServiceManager::registerService(const std::string& service) {
  std::lock_guard<std::mutex> guard(lock_);
  services_.insert(service);
}

void InProcessServiceManager::registerSingleton(const std::string& name) {
  std::lock_guard<std::mutex> guard(lock_);
  singletons_.insert(name);
}

void InProcessServiceManager::clearSingletonFlags() {
  std::lock_guard<std::mutex> guard(lock_);
  singletons_.clear();
}

bool InProcessServiceManager::send(const std::string& target, const std::string& message) {
  bool delivered = false;
  for (const auto& peer : hub_.peersOf(this)) {
    // A peer that merely queues the message counts as delivered; a service that no peer offers
    // gives false.
    if (target != "*" && !peer->offers(target)) continue;
    peer->deliver(message);
    delivered = true;
  }
  return delivered;
}

void InProcessServiceManager::enableIpcDispatch() {
  std::vector<std::string> waiting;
  {
    std::lock_guard<std::mutex> guard(lock_);
    dispatching_ = true;
    // Taking the queue in the same locked step that sets the flag means each message is either in
    // this batch or goes directly to the listener.
    waiting.swap(queued_);
  }
  if (!listener_) return;
  for (const std::string& message : waiting) listener_(message);
}

bool InProcessServiceManager::offers(const std::string& service) {
  std::lock_guard<std::mutex> guard(lock_);
  return services_.count(service) != 0;
}

bool InProcessServiceManager::hasSingleton(const std::string& name) {
  std::lock_guard<std::mutex> guard(lock_);
  return singletons_.count(name) != 0;
}

void InProcessServiceManager::deliver(const std::string& message) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!dispatching_) {
      queued_.push_back(message);
      return;
    }
  }
  if (listener_) listener_(message);
}

MessageHub& MessageHub::process() {
  static MessageHub hub;
  return hub;
}

void MessageHub::join(const std::weak_ptr<InProcessServiceManager>& manager) {
  std::lock_guard<std::mutex> guard(lock_);
  managers_.push_back(manager);
}

void MessageHub::leave(const InProcessServiceManager* manager) {
  std::lock_guard<std::mutex> guard(lock_);
  std::erase_if(managers_, [manager](const std::weak_ptr<InProcessServiceManager>& entry) {
    const auto live = entry.lock();
    // A manager leaving from its destructor has already expired, so its entry goes by the first
    // test; the second finds one that is still owned.
    return !live || live.get() == manager;
  });
}

std::vector<std::shared_ptr<InProcessServiceManager>> MessageHub::peersOf(const InProcessServiceManager* except) {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::shared_ptr<InProcessServiceManager>> peers;
  for (const auto& entry : managers_) {
    if (auto live = entry.lock(); live && live.get() != except) peers.push_back(std::move(live));
  }
  return peers;
}

}  // namespace quarix::QuarixRuntime
