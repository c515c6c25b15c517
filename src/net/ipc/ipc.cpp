/*
 * Sends texts as fixed-size records over a platform delegate and routes the texts that come in. A
 * record arrives through onRecord, is decoded and goes to receive, which hands it to the
 * out-of-band listeners, to the in-band listeners or to the pending queue. One mutex guards the
 * listener lists, the queue and the drop counters; sending does not take it. Adding a listener or
 * switching dispatch on drains the queue.
 */
#include "net/ipc/ipc.h"

#include <algorithm>
#include <chrono>

#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

class UnixIpcTransport final : public IpcTransportSource {
public:
  std::unique_ptr<platform::IpcDelegate> create(platform::IpcEvents& events) override {
    return platform::createUnixIpcDelegate(events);
  }
};

std::unique_ptr<platform::IpcDelegate> transportFor(platform::IpcEvents& events) {
  if (IpcTransportSource* source = services().find<IpcTransportSource>()) return source->create(events);
  return platform::createNullIpcDelegate(events);
}

}  // namespace

// A hub picks its transport in its constructor, so this must run before the first hub that needs
// it is made; an older hub keeps the one it has.
void installUnixIpcTransport() {
  static UnixIpcTransport transport;
  services().install<IpcTransportSource>(&transport);
}

bool isPlainChannelName(const std::string& channel) {
  return channel.find('/') == std::string::npos && channel.find(platform::kIpcChannelPrefix) != std::string::npos;
}

// The delegate receives this hub before the other members are built, so it must not report events
// until start().
Ipc::Ipc() : delegate_(transportFor(*this)) {}

// The delegate must have stopped calling in before the members go: lock_ and the listener lists
// are destroyed before delegate_.
Ipc::~Ipc() { stop(); }

bool Ipc::start() { return delegate_->start(); }

void Ipc::stop() { delegate_->stop(); }

bool Ipc::send(const std::string& channel, const std::string& text, uint8_t kind) {
  if (text.size() > kIpcPayloadBytes) {
    logPrintf(kLogWarning, "Attempting to send a string [%s] to [%s], it is larger than BUFFER_SIZE", text.c_str(),
              channel.c_str());
    return false;
  }
  if (!isPlainChannelName(channel)) {
    logPrintf(kLogWarning, "invalid channel name '%s'", channel.c_str());
    return false;
  }
  IpcRecordBytes record;
  if (!encodeIpcRecord(kind, delegate_->ownPath(), delegate_->pathOf(channel), text, &record)) return false;
  return delegate_->sendRecord(channel, record.data(), record.size());
}

bool Ipc::broadcast(const std::string& text, uint8_t kind) {
  bool all = true;
  // send stands on the left of && so that one failed peer does not keep the rest from getting the
  // text.
  for (const std::string& peer : peers()) all = send(peer, text, kind) && all;
  return all;
}

void Ipc::addListener(IpcListener* listener) {
  std::lock_guard<std::mutex> guard(lock_);
  listeners_.push_back(listener);
  deliverQueuedLocked();
}

void Ipc::removeListener(IpcListener* listener) {
  std::lock_guard<std::mutex> guard(lock_);
  std::erase(listeners_, listener);
}

void Ipc::addOutOfBandListener(IpcOutOfBandListener* listener) {
  std::lock_guard<std::mutex> guard(lock_);
  // There is no call to remove such a listener, so it must stay alive until stop() has returned.
  outOfBandListeners_.push_back(listener);
}

void Ipc::setDispatchEnabled(bool enabled) {
  std::lock_guard<std::mutex> guard(lock_);
  dispatchEnabled_ = enabled;
  deliverQueuedLocked();
}

void Ipc::receive(const std::string& text, bool outOfBand) {
  std::unique_lock<std::mutex> guard(lock_);
  if (outOfBand) {
    // The protocol handler may send and wait; the lock is not held for it.
    const std::vector<IpcOutOfBandListener*> listeners = outOfBandListeners_;
    guard.unlock();
    for (IpcOutOfBandListener* listener : listeners) listener->onOutOfBandMessage(text);
    return;
  }
  // The queue is empty whenever dispatch is possible, because the calls that make it possible
  // drain it under the same lock; direct delivery therefore keeps the order. The lock is held
  // during onMessage, so a listener may send from there but must not add or remove listeners or
  // switch dispatch on this hub: the mutex is not recursive and the call would deadlock.
  if (canDispatchLocked()) {
    for (IpcListener* listener : listeners_) listener->onMessage(text);
    return;
  }
  // A layer that never dispatches (windowless) must not let the queue grow
  // without bound.
  if (pending_.size() >= kIpcPendingLimit) {
    noteDropLocked();
    return;
  }
  pending_.push_back(text);
}

// Any process of the user may send: one line per dropped message would let
// it grow the log without bound. The first drop is logged, then a count at
// most once a second.
void Ipc::noteDropLocked() {
  const auto now = std::chrono::steady_clock::now();
  if (!dropLogged_) {
    logPrintf(kLogWarning, "IPC queue full, message dropped");
    dropLogged_ = true;
    lastDropLine_ = now;
    return;
  }
  // With drops at 0, 0.2, 0.5 and 1.1 seconds, the first is logged at once, the next two are only
  // counted, and the last brings the line "3 more".
  ++unloggedDrops_;
  if (now - lastDropLine_ < std::chrono::seconds(1)) return;
  logUnloggedDropsLocked();
  lastDropLine_ = now;
}

void Ipc::logUnloggedDropsLocked() {
  if (unloggedDrops_ == 0) return;
  logPrintf(kLogWarning, "IPC queue full, %zu more messages dropped", unloggedDrops_);
  unloggedDrops_ = 0;
}

size_t Ipc::pendingCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return pending_.size();
}

void Ipc::deliverQueuedLocked() {
  // The queue drains: the drops not told yet are, and a queue that fills
  // again logs its first drop again.
  if (canDispatchLocked() && dropLogged_) {
    logUnloggedDropsLocked();
    dropLogged_ = false;
  }
  while (canDispatchLocked() && !pending_.empty()) {
    const std::string text = std::move(pending_.front());
    pending_.pop_front();
    for (IpcListener* listener : listeners_) listener->onMessage(text);
  }
}

void Ipc::onRecord(const uint8_t* record, size_t size) {
  const std::optional<IpcReceived> received = decodeIpcRecord(record, size);
  // Records that do not decode and empty texts are dropped here without a log line.
  if (!received || received->text.empty()) return;
  receive(received->text, received->outOfBand);
}

void Ipc::onFailure(int level, const char* call, int error) { logErrorNumber(level, call, error); }

void Ipc::onNotice(int level, const std::string& text) { logPrintf(level, "%s", text.c_str()); }

}  // namespace quarix
