#pragma once
// The transport under the message hub: a per-user datagram channel of its
// own, the list of the other channels, and fixed-size records sent to them.
// The transport knows nothing of the records' contents; it hands every
// record of the right size from the same user to its events, and reports
// its failures there too (this layer cannot log).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarix::platform {

inline constexpr size_t kIpcRecordBytes = 8724;
inline constexpr const char* kIpcChannelPrefix = "glimmerdesk";

class IpcEvents {
public:
  virtual ~IpcEvents() = default;
  // A record of exactly kIpcRecordBytes from a process of our user; called
  // on the server thread.
  virtual void onRecord(const uint8_t* record, size_t size) = 0;
  // A failed system call, by name, with its error number.
  virtual void onFailure(int level, const char* call, int error) = 0;
  // Any other line worth a log entry.
  virtual void onNotice(int level, const std::string& text) = 0;
};

class IpcDelegate {
public:
  virtual ~IpcDelegate() = default;
  // Opens the channel and starts its server thread (once); true when it runs.
  virtual bool start() = 0;
  // Wakes and joins the server thread, closes and removes the channel.
  virtual void stop() = 0;
  // The other channels of this user, sorted; stale ones are removed.
  virtual std::vector<std::string> peers() = 0;
  virtual const std::string& name() const = 0;
  // The channel's address, and the one a channel name would have.
  virtual std::string ownPath() const = 0;
  virtual std::string pathOf(const std::string& channel) const = 0;
  // The caller has checked that the channel is a plain name. Blocks for at
  // most about a second on a full target.
  virtual bool sendRecord(const std::string& channel, const uint8_t* record, size_t size) = 0;
};

// The next channel name of this process: prefix, "_p" pid, "_i" counter.
std::string nextIpcChannelName();

// The channels live in a folder of the user's own; unix sockets in it.
std::unique_ptr<IpcDelegate> createUnixIpcDelegate(IpcEvents& events);
// A channel name and nothing more: no peers, every send fails.
std::unique_ptr<IpcDelegate> createNullIpcDelegate(IpcEvents& events);

// Removes the channel files of this process's running delegates without
// waiting for their threads; for a process about to end at once.
void removeIpcChannelFiles();

}  // namespace quarix::platform
