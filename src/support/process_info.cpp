/*
 * Gathers facts about the process, user, host, display and build, and lends each thread a scratch
 * buffer. ProcessHelper and UserAccount forward to delegates that call the platform layer; the
 * account texts pass through process-wide caches shared by all account objects. Display queries go
 * to a function installed at run time, so until one is set the display mode is unavailable. The
 * mutexes guard the caches and that function pointer, while the scratch buffer needs none because
 * it is thread-local.
 */
#include "support/process_info.h"

#include "platform/process.h"
#include "platform/user_account.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/text_encoding.h"
#include "support/version.h"

#ifndef QUARIX_LLVM_VERSION_TEXT
// Used when the build does not define the macro. A definition must be a string literal, because
// versionBanner joins it to its neighbours at compile time.
#define QUARIX_LLVM_VERSION_TEXT "19"
#endif

namespace quarix {

namespace {

class PlatformProcessHelper : public ProcessHelper::ProcessHelperDelegate {
public:
  uint32_t currentProcessId() override { return platform::currentProcessId(); }
};

}  // namespace

ProcessHelper::ProcessHelper() : delegate_(std::make_unique<PlatformProcessHelper>()) {}

ProcessHelper::~ProcessHelper() = default;

uint32_t ProcessHelper::currentProcessId() { return delegate_->currentProcessId(); }

std::u16string RetryingTextCache::get(const std::function<std::u16string()>& read) {
  std::lock_guard<std::mutex> hold(mutex_);
  // An empty text means "not read yet". The read runs under the lock, so concurrent callers wait
  // for one result instead of reading twice; the callback must not call get on the same cache, as
  // the mutex is not recursive.
  if (text_.empty()) text_ = read();
  return text_;
}

namespace QuarixRuntime {

namespace {

std::u16string loginNameOfUser(uint32_t uid) {
  const platform::LoginName login = platform::loginNameOfUser(uid);
  if (login.error != 0) {
    logErrorNumber(kLogWarning, "getpwuid_r", login.error);
    // The empty result keeps the cache unfilled, so the next userName call tries again.
    return {};
  }
  return utf8CStringToWide(login.name.c_str());
}

std::u16string sidTextOfUser(uint32_t uid) {
  const std::string text = platform::sidTextOfUser(uid);
  return std::u16string(text.begin(), text.end());
}

// Both texts are read once per process (not per account object) and then kept.
RetryingTextCache cachedUserName;
RetryingTextCache cachedUserSid;

class PlatformUserAccount : public UserAccount::UserAccountDelegate {
public:
  std::u16string userName() override {
    // The user id is asked for only when a read takes place; once a name is cached, a later change
    // of the effective user does not show. userSid behaves alike.
    return cachedUserName.get([] { return loginNameOfUser(platform::effectiveUserId()); });
  }
  std::u16string userSid() override {
    return cachedUserSid.get([] { return sidTextOfUser(platform::effectiveUserId()); });
  }
};

}  // namespace

UserAccount::UserAccount() : delegate_(std::make_unique<PlatformUserAccount>()) {}

UserAccount::~UserAccount() = default;

std::u16string UserAccount::userName() { return delegate_->userName(); }

std::u16string UserAccount::userSid() { return delegate_->userSid(); }

}  // namespace QuarixRuntime

bool runningUnderWow64() { return false; }

std::u16string computerName() {
  const std::string name = platform::hostName();
  return name.empty() ? u"Unknown" : utf8CStringToWide(name.c_str());
}

namespace {

std::mutex displayQueryMutex;
DisplayModeQuery displayQuery = nullptr;

}  // namespace

// A null query returns to the state without a display, in which currentDisplayMode gives -1.
void setDisplayModeQuery(DisplayModeQuery query) {
  std::lock_guard<std::mutex> hold(displayQueryMutex);
  displayQuery = query;
}

int currentDisplayMode(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t& bitsPerPixel,
                       const std::u16string& deviceName) {
  DisplayModeQuery query;
  {
    // The pointer is copied under the lock and called outside it, so a slow query blocks nobody
    // and may itself call setDisplayModeQuery. A replaced query can therefore still be running
    // after its replacement is installed.
    std::lock_guard<std::mutex> hold(displayQueryMutex);
    query = displayQuery;
  }
  DisplayMode mode;
  // The outputs are written only past this point, which leaves them untouched on failure.
  if (!query || !query(deviceName, mode)) return -1;
  x = mode.x;
  y = mode.y;
  width = mode.width;
  height = mode.height;
  bitsPerPixel = mode.bitsPerPixel;
  return 0;
}

std::u16string fileVersionString() { return utf8CStringToWide(QUARIX_VERSION_TEXT); }

const char* linkedLlvmVersion() { return QUARIX_LLVM_VERSION_TEXT; }

std::u16string versionBanner() {
  std::string text = "Quarix version " QUARIX_VERSION_TEXT "\n";
  text += "Copyright (c) 2026 the Quarix developers.\n";
  text += "All rights reserved.\n";
  text += "\n";
  text += "Using LLVM " QUARIX_LLVM_VERSION_TEXT "\n";
  text += "Copyright (c) the LLVM Project contributors.\n";
  text += "LLVM is licensed under the Apache License v2.0 with LLVM Exceptions.\n";
  text += "\n";
  return utf8StringToWide(text);
}

namespace {

constexpr const char* kScratchSource = "support\\scratch";

// One buffer per thread, so texture loaders and the window thread never
// share it; freed when its thread ends.
struct ScratchBuffer {
  void* data = nullptr;
  size_t size = 0;
  // Runs at thread end, so a buffer pointer must not be used after its thread is gone.
  ~ScratchBuffer() { trackedFree(data, kScratchSource); }
};

thread_local ScratchBuffer threadScratch;

}  // namespace

void* scratchBuffer(size_t n) {
  ScratchBuffer& scratch = threadScratch;
  // The data test matters for a first call with n == 0, which would otherwise return null as if
  // growth had failed.
  if (n <= scratch.size && scratch.data) return scratch.data;
  // Growing may move the block, so pointers from earlier calls on this thread become invalid.
  // Requests of 100, 40 and 200 bytes allocate 100, reuse it, then grow to 200. Zero is raised to
  // 1 because a zero-size realloc may return null.
  void* grown = trackedRealloc(scratch.data, n == 0 ? 1 : n, kScratchSource);
  if (!grown) {
    logPrintf(kLogWarning, "scratchBuffer: cannot grow to %zu bytes", n);
    return nullptr;
  }
  scratch.data = grown;
  scratch.size = n;
  return grown;
}

}  // namespace quarix
