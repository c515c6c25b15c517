/*
 * Finds a NextWindow screen through the vendor's library and turns its packets into window touch
 * calls. registerWindow starts a search thread, which ends once tryConnect has opened a screen and
 * applied the mode. From then on the library calls onTouch, libraryEvent reads each contact out of
 * the packet, and deliver runs as a task posted to the window. Atomics and modeLock_ guard what
 * these threads share, while contacts_ is touched only in deliver.
 */
#include "window/touch/nextwindow_library_source.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/dynamic_library.h"
#include "support/log.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

constexpr uint32_t kConnectPeriodMs = 1000;
constexpr int32_t kEventTouch = 2, kEventDisconnected = 3;
constexpr int32_t kStateDown = 1, kStateMoved = 2, kStateUp = 3;
// The point record the library fills: the fields read, at their offsets.
constexpr size_t kPointSize = 64, kPointX = 16, kPointY = 20, kPointState = 36, kPointSizeA = 44, kPointSizeB = 48;
constexpr size_t kDeviceInfoSize = 24;

// Passed to the library by value, so the order and type of the fields are part of the call's
// binary interface.
struct DisplayRect {
  float left, top, right, bottom;
};

using TouchCallback = void (*)(int32_t device, int32_t event, int32_t packet, uint32_t touches);
using GestureCallback = void (*)(int32_t device, int32_t gesture, int32_t x, int32_t y);

// The library's functions, bound when makeNextWindowLibrarySource first loads it and shared by all
// sources. They start out null, and the calls made here come after a null test.
struct EntryPoints {
  int32_t (*getTouch)(int32_t, int32_t, void*, uint32_t, int32_t) = nullptr;
  int32_t (*setReportMode)(int32_t, int32_t) = nullptr;
  int32_t (*getReportMode)(int32_t) = nullptr;
  int32_t (*openDevice)(int32_t, TouchCallback) = nullptr;
  int32_t (*connectedDeviceId)(int32_t) = nullptr;
  int32_t (*connectedDeviceCount)() = nullptr;
  int32_t (*touchDeviceInfo)(int32_t, void*) = nullptr;
  int32_t (*setGestureMode)(int32_t, int32_t, GestureCallback) = nullptr;
  int32_t (*setDisplayRect)(int32_t, DisplayRect) = nullptr;
};
EntryPoints entry;

std::atomic<NextWindowLibrarySource*> activeSource{nullptr};

// The callback carries no pointer of ours, so the source is found through activeSource; an event
// without one is dropped.
void onTouch(int32_t device, int32_t event, int32_t packet, uint32_t touches) {
  if (NextWindowLibrarySource* source = activeSource.load()) source->libraryEvent(device, event, packet, touches);
}

// Mode 3 has to hand the library a gesture callback; the gestures themselves are discarded.
void onGesture(int32_t, int32_t, int32_t, int32_t) {}

float floatAt(const uint8_t* record, size_t offset) {
  float value = 0;
  std::memcpy(&value, record + offset, sizeof(value));
  return value;
}

int32_t truncated(float value) {
  // NaN and the infinities have no integer value and converting them is undefined, so they become
  // 0. Other values lose their fraction towards zero: 12.9 gives 12 and -12.9 gives -12.
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0f) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

NextWindowLibrarySource::NextWindowLibrarySource(int32_t displayWidth, int32_t displayHeight)
    : AThread("NextWindowConnect"), displayWidth_(displayWidth), displayHeight_(displayHeight) {}

NextWindowLibrarySource::~NextWindowLibrarySource() {
  // The search thread uses the members and the virtual run(), so it is stopped while the object is
  // still whole.
  stop();
  NextWindowLibrarySource* self = this;
  activeSource.compare_exchange_strong(self, nullptr);
}

int32_t NextWindowLibrarySource::setMode(int32_t mode) {
  std::lock_guard<std::mutex> hold(modeLock_);
  // Stored before the screen is looked for: setMode(2) with no screen returns -1, yet tryConnect
  // applies mode 2 once one is opened.
  mode_ = mode;
  return applyMode();
}

int32_t NextWindowLibrarySource::applyMode() {
  // One copy serves both the test and the calls, since the library's thread may set device_ to -1
  // in between.
  const int32_t device = device_;
  if (device < 0) return -1;
  auto report = [device](int32_t value) {
    if (entry.setReportMode != nullptr) entry.setReportMode(device, value);
  };
  switch (mode_) {
    case 0:
      logPrintf(kLogInfo, "%s", "Setting touch mode to none.");
      report(0);
      return 0;
    case 1:
      logPrintf(kLogInfo, "%s", "Setting touch mode to mouse.");
      report(1);
      return 0;
    case 2:
      logPrintf(kLogInfo, "%s", "Setting touch mode to multitouch.");
      report(2);
      return 0;
    case 3:
      logPrintf(kLogInfo, "%s", "Setting touch mode to digitiser.");
      // Mode 3 uses the same report mode as mode 2 and differs by turning on the gesture callback.
      if (entry.setGestureMode != nullptr) entry.setGestureMode(device, 4, onGesture);
      report(2);
      return 0;
    default: return -1;
  }
}

// Turns gestures off and puts the open screen in report mode 1, the one setMode uses for the
// mouse. mode_ is left alone, so a screen that connects later gets the mode that was last set.
int32_t NextWindowLibrarySource::resetMode() {
  std::lock_guard<std::mutex> hold(modeLock_);
  const int32_t device = device_;
  if (device < 0) return -1;
  if (entry.setGestureMode != nullptr) entry.setGestureMode(device, 0, nullptr);
  if (entry.setReportMode != nullptr) entry.setReportMode(device, 1);
  return 0;
}

int32_t NextWindowLibrarySource::registerWindow(WindowManager& window) {
  // Ends a search left from an earlier registration before the window is exchanged.
  stop();
  window_ = &window;
  // Must precede start(): as soon as the thread opens a screen, onTouch needs this pointer to
  // reach the source.
  activeSource.store(this);
  logPrintf(kLogInfo, "%s", "Starting connection timer");
  start();
  return 0;
}

int32_t NextWindowLibrarySource::unregisterWindow(WindowManager& window) {
  // A window other than the registered one changes nothing and still gets 0.
  if (window_ != &window) return 0;
  stop();
  // With no window, libraryEvent drops new packets and deliver drops contacts that were already
  // posted.
  window_ = nullptr;
  return 0;
}

int NextWindowLibrarySource::run() {
  // One try is made per period. The thread ends with the first success, and only a disconnect or a
  // new registration starts another.
  while (!shouldStop(kConnectPeriodMs)) {
    if (tryConnect()) return 0;
  }
  return 0;
}

// One attempt to open the first connected screen. False, when a needed entry point is null or no
// screen is there, keeps run() searching.
bool NextWindowLibrarySource::tryConnect() {
  if (entry.connectedDeviceCount == nullptr || entry.connectedDeviceId == nullptr || entry.openDevice == nullptr) {
    return false;
  }
  if (entry.connectedDeviceCount() < 1) return false;
  logPrintf(kLogInfo, "%s", "Stopping connection timer");
  const int32_t device = entry.connectedDeviceId(0);
  entry.openDevice(device, onTouch);
  // Zeroed first, so the serial reads as 0 when the library has no device info call.
  uint8_t info[kDeviceInfoSize] = {};
  if (entry.touchDeviceInfo != nullptr) entry.touchDeviceInfo(device, info);
  uint32_t serial = 0;
  std::memcpy(&serial, info, sizeof(serial));
  serial_ = serial;
  logPrintf(kLogInfo, "NextWindow touch screen %06u connected.", serial);
  if (entry.setDisplayRect != nullptr && displayWidth_ > 0 && displayHeight_ > 0) {
    // The edges are the last pixels, not the size: a 1920 by 1080 display gives 0, 0, 1919, 1079.
    entry.setDisplayRect(device, DisplayRect{0, 0, static_cast<float>(displayWidth_ - 1),
                                             static_cast<float>(displayHeight_ - 1)});
  }
  // The mode the window thread set last is the one applied, whichever
  // thread applies it.
  std::lock_guard<std::mutex> hold(modeLock_);
  // Before this store setMode only keeps its value; after it setMode reaches the screen itself.
  // Doing the store and applyMode under one lock leaves no gap in which a new mode could be
  // missed.
  device_ = device;
  applyMode();
  return true;
}

void NextWindowLibrarySource::libraryEvent(int32_t device, int32_t event, int32_t packet, uint32_t touches) {
  // Read once, because the window thread may clear window_ during this call.
  WindowManager* window = window_;
  if (window == nullptr) return;
  if (event == kEventDisconnected) {
    logPrintf(kLogInfo, "NextWindow touch screen %06u disconnected.", serial_.load());
    // From here setMode and resetMode return -1 until a screen is opened again.
    device_ = -1;
    // The search runs on a thread of the source's own, not the library's.
    window->tasks.post([this] {
      logPrintf(kLogInfo, "%s", "Starting connection timer");
      // The earlier search thread is stopped before a new one starts, so two never search at once.
      stop();
      start();
    });
    return;
  }
  if (event != kEventTouch || entry.getTouch == nullptr) return;
  for (int32_t bit = 0; bit < kNextWindowContacts; ++bit) {
    // The bit number doubles as the contact's id: a mask of 5 reports contacts 0 and 2.
    if ((touches & (1u << bit)) == 0) continue;
    alignas(8) uint8_t point[kPointSize] = {};
    // A result other than 1 means no usable record, so that contact is skipped and the rest are
    // still read.
    if (entry.getTouch(device, packet, point, 1u << bit, 0) != 1) continue;
    int32_t state = 0;
    std::memcpy(&state, point + kPointState, sizeof(state));
    Change change;
    if (state == kStateDown) {
      change = Change::Down;
    } else if (state == kStateMoved) {
      change = Change::Move;
    } else if (state == kStateUp) {
      change = Change::Up;
    } else {
      continue;
    }
    const int32_t x = truncated(floatAt(point, kPointX)), y = truncated(floatAt(point, kPointY));
    const int32_t width = truncated(floatAt(point, kPointSizeB)), height = truncated(floatAt(point, kPointSizeA));
    // The values are captured by copy, since the record buffer is gone by the time the task runs.
    window->tasks.post([this, change, x, y, width, height, bit] { deliver(change, x, y, width, height, bit); });
  }
}

// Converts to client pixels and remembers them per id: with the window at x 100, a touch at screen
// x 150 is stored and told as 50. An up ignores its own position and repeats the stored one, which
// is all zeros if that id was never down or moved.
void NextWindowLibrarySource::deliver(Change change, int32_t screenX, int32_t screenY, int32_t width, int32_t height,
                                      int32_t id) {
  WindowManager* window = window_;
  // The window or renderer may have gone since the task was posted. The id is checked because it
  // indexes contacts_.
  if (window == nullptr || window->renderer == nullptr || id < 0 || id >= kNextWindowContacts) return;
  Contact& contact = contacts_[static_cast<size_t>(id)];
  if (change == Change::Up) {
    window->onTouchUp(contact.x, contact.y, contact.width, contact.height, id);
    return;
  }
  // The screen's positions, relative to the window's client corner.
  contact = Contact{screenX - window->x, screenY - window->y, width, height};
  if (change == Change::Down) {
    window->onTouchDown(contact.x, contact.y, width, height, id);
  } else {
    window->onTouchMove(contact.x, contact.y, width, height, id);
  }
}

std::unique_ptr<TouchManager> makeNextWindowLibrarySource(const std::string& folder, int32_t displayWidth,
                                                          int32_t displayHeight) {
  static const platform::DynamicLibrary* library = nullptr;
  if (library == nullptr) {
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + kNextWindowLibraryName;
    auto* loaded = new platform::DynamicLibrary(path.c_str());
    // A failed load is not remembered, so a later call tries the folder it is given.
    if (!loaded->loaded()) {
      delete loaded;
      return nullptr;
    }
    library = loaded;
    library->bind("GetTouch", &entry.getTouch);
    library->bind("SetReportMode", &entry.setReportMode);
    library->bind("GetReportMode", &entry.getReportMode);
    library->bind("OpenDevice", &entry.openDevice);
    library->bind("GetConnectedDeviceID", &entry.connectedDeviceId);
    library->bind("GetConnectedDeviceCount", &entry.connectedDeviceCount);
    library->bind("GetTouchDeviceInfo", &entry.touchDeviceInfo);
    library->bind("SetGestureMode", &entry.setGestureMode);
    library->bind("SetDisplayRect", &entry.setDisplayRect);
  }
  // A loaded library yields a source even if some names did not bind. Without the three that
  // tryConnect tests, the source searches on and never connects.
  return std::make_unique<NextWindowLibrarySource>(displayWidth, displayHeight);
}

}  // namespace quarix
