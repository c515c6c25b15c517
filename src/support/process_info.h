#pragma once
// Facts about the process, the user and the machine: the process id, the
// login name and its security identifier text, the computer name, the
// current display mode, the engine's version texts, and a per-thread
// scratch buffer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quarix {

// A process-wide object created on first use by instance() and destroyed at
// exit; instancePointer() is null before the first use and after the end.
template <typename T>
class Singleton {
public:
  static T& instance() {
    static T* const created = [] {
      static T object;
      instance_ = &object;
      return &object;
    }();
    return *created;
  }
  static T* instancePointer() { return instance_; }

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

protected:
  Singleton() = default;
  virtual ~Singleton() { instance_ = nullptr; }

private:
  static inline T* instance_ = nullptr;
};

class ProcessHelper : public Singleton<ProcessHelper> {
public:
  // The platform's half. Query operations default to 0.
  class ProcessHelperDelegate {
  public:
    virtual ~ProcessHelperDelegate() = default;
    virtual uint32_t currentProcessId() { return 0; }
  };

  ~ProcessHelper() override;

  uint32_t currentProcessId();

private:
  friend class Singleton<ProcessHelper>;
  ProcessHelper();

  std::unique_ptr<ProcessHelperDelegate> delegate_;
};

// A text that is read until one read succeeds and then kept: an empty read
// is not kept, so the next call reads again. Safe to share between threads.
class RetryingTextCache {
public:
  std::u16string get(const std::function<std::u16string()>& read);

private:
  std::mutex mutex_;
  std::u16string text_;
};

namespace QuarixRuntime {

class UserAccount {
public:
  // The platform's half; each text defaults to "".
  class UserAccountDelegate {
  public:
    virtual ~UserAccountDelegate() = default;
    virtual std::u16string userName() { return {}; }
    virtual std::u16string userSid() { return {}; }
  };

  UserAccount();  // with the platform's delegate
  ~UserAccount();
  UserAccount(const UserAccount&) = delete;
  UserAccount& operator=(const UserAccount&) = delete;

  // The login name; "" (logged) when it cannot be read, and read again on
  // the next call.
  std::u16string userName();
  // The security identifier's text: "S-1-22-1-<uid>" on this platform.
  std::u16string userSid();

private:
  std::unique_ptr<UserAccountDelegate> delegate_;
};

}  // namespace QuarixRuntime

// Always false: the engine runs natively on 64-bit Linux.
bool runningUnderWow64();

// The host name; "Unknown" when it cannot be read.
std::u16string computerName();

// The position, size and colour depth of a display.
struct DisplayMode {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
};
// Answers for the display named deviceName ("" for the default display);
// false when that display does not exist. The window layer installs one once
// it has a display connection.
using DisplayModeQuery = bool (*)(const std::u16string& deviceName, DisplayMode& mode);
void setDisplayModeQuery(DisplayModeQuery query);

// 0 with the current mode of the named display (the default one for "");
// -1, leaving the outputs untouched, when there is no display or no display
// of that name.
int currentDisplayMode(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t& bitsPerPixel,
                       const std::u16string& deviceName = std::u16string());

// The engine's version "a.b.c.d".
std::u16string fileVersionString();
// The multi-line version text: the engine's version and notices, then the
// LLVM version the engine was built against and its notices.
std::u16string versionBanner();
// The LLVM version text of the banner (e.g. "19.1.7").
const char* linkedLlvmVersion();

// A buffer of at least n bytes for the calling thread. It grows to exactly n
// when n exceeds its size and never shrinks; its contents are not kept
// meaningful between callers. Null (logged) when it cannot grow: the old
// buffer and its size are kept for the next call. Freed when the thread ends.
void* scratchBuffer(size_t n);

}  // namespace quarix
