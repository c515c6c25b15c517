/*
 * Runs a TCP client for a script object: connecting opens a socket and starts a thread that
 * receives on it and posts text to the object's layer, while sending happens on the caller's
 * thread. Live connections sit in a map keyed by record, and the map's entry owns both thread and
 * descriptor; the record holds just a copy of the descriptor number for sending. Disconnecting,
 * reconnecting and destroying all take the entry out of the map first, then shut the socket down,
 * wait for the thread and close the descriptor.
 */
#include "objects/messaging/network_object.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "net/socket/tcp_client.h"
#include "objects/messaging/messaging.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/thread_slots.h"
#include "support/threads.h"

namespace quarix {
namespace {

// The receive thread reads this flag while the script may be changing it, hence the atomic load.
// Relaxed order is enough because no other data is published through the flag.
bool isAsync(const NetworkRecord* record) {
  return std::atomic_ref<const bool>(record->async).load(std::memory_order_relaxed);
}

// The format must consume exactly one int. Text beyond 95 characters is cut off by snprintf.
std::string formatted(const char* format, int value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void postError(NetworkRecord* record, const std::string& text) {
  if (MessagingHost* host = messagingHost()) host->postError(record->header.layer, record, text);
}

// One connection: its descriptor, owned by it alone, and the thread that
// receives on it. The record sits in memory the collector scans, so it
// stays alive while the thread may still post to it.
class Connection : public AThread {
public:
  Connection(NetworkRecord* record, int fd) : AThread("network receive"), fd_(fd) {
    // This cell holds the reference that keeps the record reachable. If it cannot be allocated,
    // root_ stays null and run() returns without receiving.
    root_ = static_cast<NetworkRecord**>(gcMallocUncollectable(sizeof(NetworkRecord*)));
    if (root_ != nullptr) *root_ = record;
  }
  ~Connection() override {
    // The thread reads and clears the cell behind root_, so it has to be finished before that cell
    // is freed.
    close();
    if (root_ != nullptr) trackedDelete(root_, __FILE__, __LINE__);
  }

  // Wakes a receive that blocks (close alone does not), waits for the
  // thread, then closes the descriptor.
  void close() {
    // Raised before the shutdown, so that the woken thread finds it set and reports EBADF instead
    // of an ordinary end of stream.
    closing_.store(true);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    stop();
    if (fd_ >= 0) ::close(fd_);
    // Makes a second close harmless to the descriptor: the destructor calls close() again after an
    // explicit one, and by then the number may belong to another socket.
    fd_ = -1;
  }

  int fd() const { return fd_; }

  int run() override {
    NetworkRecord* record = root_ != nullptr ? *root_ : nullptr;
    if (record == nullptr) return 0;
    initThreadSlots();
    receive(record);
    // Done posting: the record may go once the script lets it.
    *root_ = nullptr;
    freeThreadSlots();
    return 0;
  }

private:
  void receive(NetworkRecord* record) {
    MessagingHost* host = messagingHost();
    net::ReceivedText text;
    char block[kNetworkBlockSize];
    for (;;) {
      const ssize_t count = ::recv(fd_, block, sizeof block, 0);
      if (count < 0 && errno == EINTR) continue;
      // A shut-down socket reads as closed: it ends as a closed one does
      // when its handle goes under a blocked receive.
      const int error = closing_.load() ? EBADF : (count < 0 ? errno : 0);
      if (error != 0) {
        const std::string line = formatted("recv failed, wsaerr=%d", error);
        logPrintf(kLogError, "%s", line.c_str());
        // Without async a failed receive ends in the log alone; with async the script gets
        // "on_error" and then "on_complete".
        if (!isAsync(record)) return;
        postError(record, line);
        break;
      }
      if (count == 0) {
        logPrintf(kLogInfo, "%s", "Client: Connection Closed.");
        break;
      }
      const std::string received = text.take(block, static_cast<size_t>(count));
      if (host != nullptr && !received.empty()) host->postReceive(record->header.layer, record, received);
    }
    if (isAsync(record) && host != nullptr) host->postComplete(record->header.layer, record);
  }

  int fd_;
  std::atomic<bool> closing_{false};
  NetworkRecord** root_ = nullptr;
};

// The connections by record; only the window thread changes it, the lock
// keeps finalisers and tests honest.
std::mutex connectionsLock;
std::unordered_map<const NetworkRecord*, std::unique_ptr<Connection>> connections;

// Moves ownership out to the caller, so the wait for the thread happens after the lock is
// released. Null means the record had no connection.
std::unique_ptr<Connection> takeConnection(const NetworkRecord* record) {
  std::lock_guard<std::mutex> guard(connectionsLock);
  auto found = connections.find(record);
  if (found == connections.end()) return nullptr;
  std::unique_ptr<Connection> connection = std::move(found->second);
  connections.erase(found);
  return connection;
}

void closeConnection(NetworkRecord* record) {
  if (std::unique_ptr<Connection> connection = takeConnection(record)) connection->close();
  record->socket = kNoSocket;
}

// The error is posted before the state changes to disconnected, and the clean-up also covers a
// record whose socket never opened.
void failConnect(NetworkRecord* record, const char* format, int error) {
  const std::string line = formatted(format, error);
  logPrintf(kLogError, "%s", line.c_str());
  if (isAsync(record)) postError(record, line);
  networkDisconnect(record);
}

}  // namespace

void networkInit(NetworkRecord* record) {
  // 0 is neither the connected nor the disconnected constant; it lasts until the first connect or
  // disconnect.
  record->state = 0;
  record->host = nullptr;
  record->port = 0;
  record->timeout = 0;
  record->async = false;
  record->socket = kNoSocket;
}

void networkDestroy(NetworkRecord* record) {
  if (record != nullptr) closeConnection(record);
}

void networkConnect(NetworkRecord* record) {
  if (record == nullptr) return;
  // One connection per object: a second connect replaces the first whole.
  closeConnection(record);
  int error = 0;
  const int fd = net::openTcpSocket(error);
  if (fd < 0) {
    failConnect(record, "socket() failed, waserr=%d", error);
    return;
  }
  error = net::connectIpv4(fd, toUtf8OrEmpty(record->host), record->port);
  if (error != 0) {
    ::close(fd);
    failConnect(record, "connect() failed, waserr=%d", error);
    return;
  }
  auto connection = std::make_unique<Connection>(record, fd);
  // Going through uint32_t leaves the upper half zero, so descriptor 7 is stored as 7. kNoSocket
  // is what -1 would become, a number no open descriptor has.
  record->socket = static_cast<uint32_t>(fd);
  record->state = kNetworkConnected;
  // The move below empties the local pointer, so the raw one is kept to start the thread once the
  // map owns the connection.
  Connection* started = connection.get();
  {
    std::lock_guard<std::mutex> guard(connectionsLock);
    connections[record] = std::move(connection);
  }
  if (!started->start()) logPrintf(kLogError, "%s", "network: the receive thread could not start");
}

void networkDisconnect(NetworkRecord* record) {
  if (record == nullptr) return;
  closeConnection(record);
  record->state = kNetworkDisconnected;
}

// The result is null on success and failure alike; a script learns of a failure through
// "on_error", and only when async is set.
ScriptString* networkSendString(NetworkRecord* record, ScriptString* text) {
  if (record == nullptr) return nullptr;
  const std::string bytes = toUtf8OrEmpty(text);
  logPrintf(kLogInfo, "Sending: %s\n", bytes.c_str());
  if (record->state != kNetworkConnected || record->socket == kNoSocket) {
    if (isAsync(record)) postError(record, "The network object isn't connected");
    return nullptr;
  }
  // Drops the upper half of the stored value, which returns the descriptor number written by
  // networkConnect.
  const int error = net::sendAll(static_cast<int>(record->socket & 0xFFFFFFFFu), bytes);
  if (error != 0) {
    if (error == ETIMEDOUT) {
      logPrintf(kLogWarning, "send_string: the peer took no data for %lld s; the rest is not sent.",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(net::kSendTimeLimit).count()));
    }
    logPrintf(kLogError, "send() failed, waserr=%d", error);
    if (isAsync(record)) postError(record, formatted("send() failed, wsaerr=%d", error));
  }
  return nullptr;
}

}  // namespace quarix
