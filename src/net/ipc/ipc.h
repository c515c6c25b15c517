#pragma once
// The message hub of one service manager: a channel of its own, the other
// channels, and the routing of received texts. Out-of-band texts (the
// service managers' protocol) go at once to their listeners on the server
// thread; in-band texts go to the layers, and wait in order until a layer
// listens and dispatch is on.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/ipc/ipc_record.h"
#include "platform/ipc_delegate.h"

namespace quarix {

// Which transport new hubs get; the engine installs the unix one, tests
// and tools without it get channels that reach nobody.
class IpcTransportSource {
public:
  virtual ~IpcTransportSource() = default;
  virtual std::unique_ptr<platform::IpcDelegate> create(platform::IpcEvents& events) = 0;
};
void installUnixIpcTransport();

inline constexpr size_t kIpcPendingLimit = 1024;

class Ipc final : private platform::IpcEvents {
public:
  class IpcListener {
  public:
    virtual ~IpcListener() = default;
    virtual void onMessage(const std::string& text) = 0;
  };
  class IpcOutOfBandListener {
  public:
    virtual ~IpcOutOfBandListener() = default;
    virtual void onOutOfBandMessage(const std::string& text) = 0;
  };

  Ipc();
  ~Ipc() override;
  Ipc(const Ipc&) = delete;
  Ipc& operator=(const Ipc&) = delete;

  bool start();
  // No listener is called once this returns.
  void stop();
  const std::string& name() const { return delegate_->name(); }
  std::vector<std::string> peers() { return delegate_->peers(); }
  bool send(const std::string& channel, const std::string& text, uint8_t kind);
  // True when every send succeeded, also when there are no peers.
  bool broadcast(const std::string& text, uint8_t kind);

  void addListener(IpcListener* listener);
  void removeListener(IpcListener* listener);
  void addOutOfBandListener(IpcOutOfBandListener* listener);
  void setDispatchEnabled(bool enabled);
  // A received text: called by the server thread (and by tests).
  void receive(const std::string& text, bool outOfBand);
  size_t pendingCount();

private:
  void onRecord(const uint8_t* record, size_t size) override;
  void onFailure(int level, const char* call, int error) override;
  void onNotice(int level, const std::string& text) override;
  // Caller holds lock_.
  void deliverQueuedLocked();
  bool canDispatchLocked() const { return dispatchEnabled_ && !listeners_.empty(); }
  void noteDropLocked();
  void logUnloggedDropsLocked();

  std::unique_ptr<platform::IpcDelegate> delegate_;
  std::mutex lock_;
  std::vector<IpcListener*> listeners_;
  std::vector<IpcOutOfBandListener*> outOfBandListeners_;
  bool dispatchEnabled_ = false;
  std::deque<std::string> pending_;
  // Drops of a full queue: whether the first was logged, those since the
  // last line, and when that was.
  bool dropLogged_ = false;
  size_t unloggedDrops_ = 0;
  std::chrono::steady_clock::time_point lastDropLine_;
};

// A channel name is used as a file name: only plain names of our kind.
bool isPlainChannelName(const std::string& channel);

}  // namespace quarix
