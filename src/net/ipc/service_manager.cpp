/*
 * Keeps track of which channels offer which services and lets only the earliest-started process
 * hold a singleton name. Protocol texts travel out-of-band through the hub: a query is answered
 * with an announcement, announcements fill two mirrored maps, and lost-channel notices thin them
 * out. send looks up a service in these maps and passes the message in-band to its channels.
 * Protocol handling runs on the hub's thread while other threads register and send, so mapLock_
 * guards the two maps and ownLock_ this process's own services and singletons. Neither lock is
 * held while the hub sends.
 */
#include "net/ipc/service_manager.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "support/log.h"

namespace quarix::QuarixRuntime {

namespace {

constexpr const char* kQueryService = "QUERY_SERVICE";
constexpr const char* kAnnounceService = "ANNOUNCE_SERVICE";
constexpr const char* kAnnounceSingleton = "ANNOUNCE_SINGLETON";
constexpr const char* kLostChannel = "LOST_CHANNEL";
constexpr const char* kEveryService = "*";
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// "No limit" still ends: a peer that never answers must not hang the caller.
constexpr int32_t kUnlimitedWaitCap = 10000;

// Nanoseconds of the system-wide monotonic clock: 5 s and 20 ns give 5000000020. Processes on one
// machine can compare their stamps, and setting the wall clock does not reorder them.
int64_t monotonicStamp() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Protocol texts are joined by these characters and never escaped.
bool isValidName(const std::string& name) { return name.find_first_of(":;,") == std::string::npos; }

bool refuseInvalid(const std::string& name) {
  if (isValidName(name)) return false;
  logPrintf(kLogWarning, "invalid service name '%s'", name.c_str());
  return true;
}

// A stamp must be a number: a text without digits would read as 0, the
// earliest start of all, and end every holder of the name.
std::optional<int64_t> parseStamp(const std::string& text) {
  const char* start = text.c_str();
  while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r' || *start == '\f' || *start == '\v') ++start;
  // Leading white space and one sign are stepped over as strtoll does, so the test looks at the
  // character where the number must begin.
  const char* digits = start + ((*start == '+' || *start == '-') ? 1 : 0);
  if (*digits < '0' || *digits > '9') return std::nullopt;
  // strtoll sets errno only on failure; an ERANGE left from an earlier call would make a good
  // stamp look out of range.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(start, &end, 10);
  if (errno == ERANGE) return std::nullopt;
  return static_cast<int64_t>(value);
}

void addUnique(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

void removeFrom(std::map<std::string, std::vector<std::string>>& lists, const std::string& key, const std::string& item) {
  auto found = lists.find(key);
  if (found == lists.end()) return;
  std::erase(found->second, item);
  // An emptied list is erased with its key, since knownChannelCount and the waiting in
  // queryServices count keys.
  if (found->second.empty()) lists.erase(found);
}

}  // namespace

// Runs of delimiters count as one and empty pieces are never returned: "a,,b," gives "a" and "b".
// An empty field is thus lost and later ones move up. A result shorter than minimum is logged and
// padded with empty strings, so callers may index up to minimum without a check but must test for
// empty.
std::vector<std::string> splitProtocolText(const std::string& text, const char* delimiters, size_t minimum) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    const size_t begin = text.find_first_not_of(delimiters, at);
    if (begin == std::string::npos) break;
    const size_t end = std::min(text.find_first_of(delimiters, begin), text.size());
    pieces.push_back(text.substr(begin, end - begin));
    at = end;
  }
  if (pieces.size() < minimum) {
    logPrintf(kLogFatal, "OutofBandMessage parsing failed (length:%d < minSize:%d), Message:%s",
              static_cast<int>(pieces.size()), static_cast<int>(minimum), text.c_str());
    pieces.resize(minimum);
  }
  return pieces;
}

// The hub's thread calls this while the window thread may be writing the
// log or drawing: exit() would run destructors under it. The log is
// written line by line, so nothing is lost by ending at once.
void endProcessForSingleton() {
  // _exit runs no destructors, so the channel files have to be removed explicitly before it.
  platform::removeIpcChannelFiles();
  ::_exit(0);
}

IpcServiceManager::IpcServiceManager(ProcessEnd end) : end_(end) {
  hub_.addOutOfBandListener(this);
  hub_.start();
  // The hub already runs here, but the stamp is read only for a name in singletons_, and none can
  // be registered before the constructor has returned.
  startStamp_ = monotonicStamp();
}

// The hub's thread calls into this object, so it is stopped before the maps and locks are
// destroyed.
IpcServiceManager::~IpcServiceManager() { hub_.stop(); }

void IpcServiceManager::registerService(const std::string& service) {
  if (refuseInvalid(service)) return;
  {
    std::lock_guard<std::mutex> guard(ownLock_);
    services_.push_back(service);
  }
  hub_.broadcast(std::string(kAnnounceService) + ":" + channel() + ";" + service, kIpcOutOfBand);
}

void IpcServiceManager::registerSingleton(const std::string& name) {
  if (refuseInvalid(name)) return;
  {
    std::lock_guard<std::mutex> guard(ownLock_);
    // The name is stored before it is announced: an older holder's answer may arrive on the hub's
    // thread at once, and applySingletonRule ignores names not yet in the list.
    singletons_.push_back(name);
  }
  announceSingleton(name);
}

void IpcServiceManager::clearSingletonFlags() {
  logPrintf(kLogInfo, "Clearing singleton flags");
  std::lock_guard<std::mutex> guard(ownLock_);
  singletons_.clear();
}

uint32_t IpcServiceManager::instanceCount(const std::string& service) {
  RwLock::ReadHolder guard(mapLock_);
  auto found = serviceChannels_.find(service);
  return found == serviceChannels_.end() ? 0 : static_cast<uint32_t>(found->second.size());
}

bool IpcServiceManager::send(const std::string& target, const std::string& message) {
  if (target == kEveryService) {
    bool any = false;
    for (const std::string& peer : hub_.peers()) any = hub_.send(peer, message, kIpcInBand) || any;
    return any;
  }
  if (refuseInvalid(target)) return false;
  std::vector<std::string> channels;
  {
    RwLock::ReadHolder guard(mapLock_);
    auto found = serviceChannels_.find(target);
    // The list is copied so that the read lock is released before sending; forgetPair below needs
    // the write lock on the same maps.
    if (found != serviceChannels_.end()) channels = found->second;
  }
  bool any = false;
  std::vector<std::string> failed;
  for (const std::string& peer : channels) {
    if (hub_.send(peer, message, kIpcInBand)) {
      any = true;
    } else {
      failed.push_back(peer);
    }
  }
  if (failed.empty()) return any;
  // For service "chat" and failed channels A and B the text becomes "LOST_CHANNEL:chat;A,B,",
  // which forgetLostChannels takes apart on the other side.
  std::string lost = std::string(kLostChannel) + ":" + target + ";";
  for (const std::string& peer : failed) {
    forgetPair(target, peer);
    lost += peer + ",";
  }
  hub_.broadcast(lost, kIpcOutOfBand);
  return any;
}

void IpcServiceManager::queryServices(int32_t waitMilliseconds) {
  {
    RwLock::WriteHolder guard(mapLock_);
    serviceChannels_.clear();
    channelServices_.clear();
  }
  hub_.broadcast(kQueryService, kIpcOutOfBand);
  const size_t peerCount = hub_.peers().size();
  const int32_t budget = waitMilliseconds == -1 ? kUnlimitedWaitCap : waitMilliseconds;
  // A wait of 250 ms allows 25 polls and -1 allows 1000; below 10 ms there is no poll, so the call
  // does not wait at all.
  const int32_t polls = budget / 10;
  // The answers are recorded by the hub's thread, so a call made from that thread would wait for
  // the whole budget in vain. Answers that come after the wait are still recorded.
  for (int32_t poll = 0; knownChannelCount() < peerCount; ++poll) {
    if (poll >= polls) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  if (knownChannelCount() != peerCount) logPrintf(kLogWarning, "Did not receive enough replies within specified delay");
}

void IpcServiceManager::onOutOfBandMessage(const std::string& text) {
  const std::vector<std::string> pieces = splitProtocolText(text, ":", 0);
  if (pieces.empty()) {
    // This second split is made only for its log line, as is the one with a minimum of 2 below;
    // the first split asks for no minimum because a query is a single piece.
    splitProtocolText(text, ":", 1);
    return;
  }
  if (pieces[0] == kQueryService) {
    announceServices();
    return;
  }
  if (pieces.size() < 2) {
    splitProtocolText(text, ":", 2);
    return;
  }
  const std::string& payload = pieces[1];
  if (pieces[0] == kAnnounceService) {
    recordAnnouncement(payload);
  } else if (pieces[0] == kAnnounceSingleton) {
    applySingletonRule(payload);
  } else if (pieces[0] == kLostChannel) {
    forgetLostChannels(payload);
  }
}

void IpcServiceManager::announceServices() {
  // The "*" entry gives a process without services a name to announce. Without it
  // recordAnnouncement would store nothing for its channel, and queryServices would wait for it
  // until the time ran out.
  std::string answer = std::string(kAnnounceService) + ":" + channel() + ";" + kEveryService + ",";
  {
    std::lock_guard<std::mutex> guard(ownLock_);
    for (const std::string& service : services_) answer += service + ",";
  }
  hub_.broadcast(answer, kIpcOutOfBand);
}

void IpcServiceManager::announceSingleton(const std::string& name) {
  hub_.broadcast(std::string(kAnnounceSingleton) + ":" + std::to_string(startStamp_) + ";" + name, kIpcOutOfBand);
}

void IpcServiceManager::recordAnnouncement(const std::string& payload) {
  const std::vector<std::string> parts = splitProtocolText(payload, ";", 2);
  const std::string& peer = parts[0];
  // Announced channels become addresses: only plain channel names count.
  if (peer.empty() || !isPlainChannelName(peer)) return;
  RwLock::WriteHolder guard(mapLock_);
  for (const std::string& name : splitProtocolText(parts[1], ",", 0)) {
    // Both maps are changed under one write lock so that they stay mirrors of each other. Repeated
    // announcements are normal, hence no duplicates are added.
    addUnique(serviceChannels_[name], peer);
    addUnique(channelServices_[peer], name);
  }
}

void IpcServiceManager::applySingletonRule(const std::string& payload) {
  const std::vector<std::string> parts = splitProtocolText(payload, ";", 2);
  if (parts[0].empty() || parts[1].empty() || !hasSingleton(parts[1])) return;
  const std::optional<int64_t> stamp = parseStamp(parts[0]);
  if (!stamp) return;
  // Say the holder started at 100 and a newcomer at 250. The holder sees 250, which is later, and
  // announces its own 100 again; the newcomer sees 100, which is not later than 250, and ends.
  if (*stamp <= startStamp_) {
    end_();
    return;
  }
  announceSingleton(parts[1]);
}

void IpcServiceManager::forgetLostChannels(const std::string& payload) {
  const std::vector<std::string> parts = splitProtocolText(payload, ";", 2);
  if (parts[0].empty()) return;
  for (const std::string& peer : splitProtocolText(parts[1], ",", 0)) forgetPair(parts[0], peer);
}

void IpcServiceManager::forgetPair(const std::string& service, const std::string& peer) {
  // Only this pairing goes: the channel still counts as known while other names, such as "*", are
  // listed for it.
  RwLock::WriteHolder guard(mapLock_);
  removeFrom(serviceChannels_, service, peer);
  removeFrom(channelServices_, peer, service);
}

size_t IpcServiceManager::knownChannelCount() {
  RwLock::ReadHolder guard(mapLock_);
  return channelServices_.size();
}

bool IpcServiceManager::hasSingleton(const std::string& name) {
  std::lock_guard<std::mutex> guard(ownLock_);
  return std::find(singletons_.begin(), singletons_.end(), name) != singletons_.end();
}

}  // namespace quarix::QuarixRuntime
