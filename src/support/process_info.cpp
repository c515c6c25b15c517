#include "support/process_info.h"

#include <climits>

#include <unistd.h>

#include "platform/linux/process_helper_linux.h"
#include "platform/linux/user_account_linux.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/text_encoding.h"
#include "support/version.h"

#ifndef QUARIX_LLVM_VERSION_TEXT
#define QUARIX_LLVM_VERSION_TEXT "19"
#endif

namespace quarix {

ProcessHelper::ProcessHelper() : delegate_(std::make_unique<platform::ProcessHelperDelegate_linux>()) {}

ProcessHelper::~ProcessHelper() = default;

uint32_t ProcessHelper::currentProcessId() { return delegate_->currentProcessId(); }

std::u16string RetryingTextCache::get(const std::function<std::u16string()>& read) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (text_.empty()) text_ = read();
  return text_;
}

namespace QuarixRuntime {

UserAccount::UserAccount() : delegate_(std::make_unique<platform::UserAccountDelegate_linux>()) {}

UserAccount::~UserAccount() = default;

std::u16string UserAccount::userName() { return delegate_->userName(); }

std::u16string UserAccount::userSid() { return delegate_->userSid(); }

}  // namespace QuarixRuntime

bool runningUnderWow64() { return false; }

std::u16string computerName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return u"Unknown";
  return utf8CStringToWide(name);
}

namespace {

std::mutex displayQueryMutex;
DisplayModeQuery displayQuery = nullptr;

}  // namespace

void setDisplayModeQuery(DisplayModeQuery query) {
  std::lock_guard<std::mutex> hold(displayQueryMutex);
  displayQuery = query;
}

int currentDisplayMode(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t& bitsPerPixel,
                       const std::u16string& deviceName) {
  DisplayModeQuery query;
  {
    std::lock_guard<std::mutex> hold(displayQueryMutex);
    query = displayQuery;
  }
  DisplayMode mode;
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
  ~ScratchBuffer() { trackedFree(data, kScratchSource); }
};

thread_local ScratchBuffer threadScratch;

}  // namespace

void* scratchBuffer(size_t n) {
  ScratchBuffer& scratch = threadScratch;
  if (n <= scratch.size && scratch.data) return scratch.data;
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
