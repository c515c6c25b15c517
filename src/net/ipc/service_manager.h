#pragma once
// The service manager of a layer: which channels offer which services, the
// singleton rule, and script messages sent to every channel of a service.
// Managers talk to each other through their hubs' out-of-band texts:
//   QUERY_SERVICE                      answered by ANNOUNCE_SERVICE
//   ANNOUNCE_SERVICE:<channel>;<name>,<name>,...
//   ANNOUNCE_SINGLETON:<stamp>;<name>   the later starter ends itself
//   LOST_CHANNEL:<service>;<channel>,...

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/ipc/ipc.h"
#include "support/locks.h"

namespace quarix::QuarixRuntime {

class ServiceManager {
public:
  virtual ~ServiceManager() = default;
  // Asks every peer for its services and waits up to the time (-1: until
  // all have answered, within a bound) for their answers.
  virtual void queryServices(int32_t waitMilliseconds) = 0;
  // The number of channels known to offer the service.
  virtual uint32_t instanceCount(const std::string& service) = 0;
  virtual void registerService(const std::string& service) = 0;
  virtual void registerSingleton(const std::string& name) = 0;
  virtual void clearSingletonFlags() = 0;
  // "*" for every peer, else every channel of the service; true when any
  // delivery succeeded.
  virtual bool send(const std::string& target, const std::string& message) = 0;
  virtual void addIpcListener(Ipc::IpcListener* listener) = 0;
  virtual void removeIpcListener(Ipc::IpcListener* listener) = 0;
  // From now on messages reach the listeners; those queued are delivered.
  virtual void enableIpcDispatch() = 0;
};

// What the singleton rule does to end the process; tests replace it.
using ProcessEnd = void (*)();
void endProcessForSingleton();

class IpcServiceManager final : public ServiceManager, private Ipc::IpcOutOfBandListener {
public:
  explicit IpcServiceManager(ProcessEnd end = &endProcessForSingleton);
  ~IpcServiceManager() override;

  void queryServices(int32_t waitMilliseconds) override;
  uint32_t instanceCount(const std::string& service) override;
  void registerService(const std::string& service) override;
  void registerSingleton(const std::string& name) override;
  void clearSingletonFlags() override;
  bool send(const std::string& target, const std::string& message) override;
  void addIpcListener(Ipc::IpcListener* listener) override { hub_.addListener(listener); }
  void removeIpcListener(Ipc::IpcListener* listener) override { hub_.removeListener(listener); }
  void enableIpcDispatch() override { hub_.setDispatchEnabled(true); }

  // The protocol handler; runs on the hub's server thread.
  void onOutOfBandMessage(const std::string& text) override;

  int64_t startStamp() const { return startStamp_; }
  const std::string& channel() const { return hub_.name(); }
  Ipc& hub() { return hub_; }

private:
  using NameLists = std::map<std::string, std::vector<std::string>>;
  void announceServices();
  void announceSingleton(const std::string& name);
  void applySingletonRule(const std::string& payload);
  void recordAnnouncement(const std::string& payload);
  void forgetLostChannels(const std::string& payload);
  void forgetPair(const std::string& service, const std::string& channel);
  size_t knownChannelCount();
  bool hasSingleton(const std::string& name);

  ProcessEnd end_;
  // Own lists: read on the server thread while scripts change them.
  std::mutex ownLock_;
  std::vector<std::string> services_;
  std::vector<std::string> singletons_;
  RwLock mapLock_;
  NameLists serviceChannels_;
  NameLists channelServices_;
  Ipc hub_;
  int64_t startStamp_ = 0;
};

// Splits at every delimiter, dropping empty pieces; with fewer than
// `minimum` pieces logs the parse line and pads with empty ones.
std::vector<std::string> splitProtocolText(const std::string& text, const char* delimiters, size_t minimum);

}  // namespace quarix::QuarixRuntime
