#pragma once
// The NextWindow screens through the vendor's library, loaded from the
// start script's folder under its own entry-point names. A connection
// thread looks for a screen every second until one is there, opens it and
// applies the reporting mode; the library then calls back on its own
// thread with the touches of each packet, which reach the window's touch
// operations on the window thread in client pixels. An unplugged screen
// starts the search again.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "support/threads.h"
#include "window/touch/touch_manager.h"

namespace quarix {

inline constexpr const char* kNextWindowLibraryName = "NWMultiTouch.so";
inline constexpr int32_t kNextWindowContacts = 32;

class NextWindowLibrarySource : public TouchManager, private AThread {
public:
  NextWindowLibrarySource(int32_t displayWidth, int32_t displayHeight);
  ~NextWindowLibrarySource() override;

  std::string name() const override { return "_touch_nextwindow_dll"; }
  // 0 none, 1 mouse, 2 multitouch, 3 digitiser (gestures on); -1 without
  // a screen or for another mode (the mode is kept either way).
  int32_t setMode(int32_t mode) override;
  int32_t resetMode() override;
  // Starts looking for a screen; 0.
  int32_t registerWindow(WindowManager& window) override;
  int32_t unregisterWindow(WindowManager& window) override;

  // The library's report of a packet (on its thread).
  void libraryEvent(int32_t device, int32_t event, int32_t packet, uint32_t touches);

  // A contact's change in screen pixels, on the window thread: down and
  // move are stored and told, an up tells the stored values; ids outside
  // 0..31 are ignored.
  enum class Change : uint8_t { Down, Move, Up };
  void deliver(Change change, int32_t screenX, int32_t screenY, int32_t width, int32_t height, int32_t id);

private:
  int run() override;
  bool tryConnect();
  // Hands mode_ to the open screen; called under modeLock_.
  int32_t applyMode();

  int32_t displayWidth_, displayHeight_;
  // Set by the connection thread, cleared by the library's.
  std::atomic<int32_t> device_{-1};
  std::atomic<uint32_t> serial_{0};
  // The window thread sets the mode while the connection thread applies it
  // to a screen it has just opened: one at a time, the latest mode last.
  std::mutex modeLock_;
  // Read on the library's thread.
  std::atomic<WindowManager*> window_{nullptr};
  struct Contact {
    int32_t x = 0, y = 0, width = 0, height = 0;
  };
  std::array<Contact, kNextWindowContacts> contacts_{};
};

// Loads the library from `folder`; null when it is not there.
std::unique_ptr<TouchManager> makeNextWindowLibrarySource(const std::string& folder, int32_t displayWidth,
                                                          int32_t displayHeight);

}  // namespace quarix
