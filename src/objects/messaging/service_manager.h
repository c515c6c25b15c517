#pragma once
// The service manager of a layer: peers, the services and singletons they
// offer, and text messages to them. This file holds the interface and the
// in-process hub that joins the managers of one process; the transport to
// other engine instances plugs in beside it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quarix::QuarixRuntime {

class ServiceManager {
public:
  virtual ~ServiceManager() = default;
  // Asks every peer for its services and waits up to the time (-1: no
  // limit) for their answers.
  virtual void queryServices(int32_t waitMilliseconds) = 0;
  // The number of channels known to offer the service.
  virtual uint32_t instanceCount(const std::string& service) = 0;
  virtual void registerService(const std::string& service) = 0;
  virtual void registerSingleton(const std::string& name) = 0;
  virtual void clearSingletonFlags() = 0;
  // "*" for every peer, else every channel of the service; true when any
  // delivery succeeded.
  virtual bool send(const std::string& target, const std::string& message) = 0;
  // From now on messages reach the listener; those queued are delivered.
  virtual void enableIpcDispatch() = 0;
};

class MessageHub;

// A manager whose peers are the other managers of the same hub. Messages
// for it wait in a queue until dispatch is enabled, then go to its
// listener (the layer's "on_receive").
class InProcessServiceManager : public ServiceManager, public std::enable_shared_from_this<InProcessServiceManager> {
public:
  using Listener = std::function<void(const std::string& message)>;
  static std::shared_ptr<InProcessServiceManager> create(MessageHub& hub, Listener listener);
  ~InProcessServiceManager() override;

  void queryServices(int32_t waitMilliseconds) override;
  uint32_t instanceCount(const std::string& service) override;
  void registerService(const std::string& service) override;
  void registerSingleton(const std::string& name) override;
  void clearSingletonFlags() override;
  bool send(const std::string& target, const std::string& message) override;
  void enableIpcDispatch() override;

  bool offers(const std::string& service);
  bool hasSingleton(const std::string& name);
  void deliver(const std::string& message);

private:
  InProcessServiceManager(MessageHub& hub, Listener listener);

  MessageHub& hub_;
  Listener listener_;
  std::mutex lock_;
  std::set<std::string> services_;
  std::set<std::string> singletons_;
  std::vector<std::string> queued_;
  bool dispatching_ = false;
};

// The managers of one process.
class MessageHub {
public:
  static MessageHub& process();
  void join(const std::weak_ptr<InProcessServiceManager>& manager);
  void leave(const InProcessServiceManager* manager);
  // Every live manager but `except`.
  std::vector<std::shared_ptr<InProcessServiceManager>> peersOf(const InProcessServiceManager* except);

private:
  std::mutex lock_;
  std::vector<std::weak_ptr<InProcessServiceManager>> managers_;
};

}  // namespace quarix::QuarixRuntime
