/*
 * Turns the library's raw touch frames into pointer moves and left-button presses. The factory
 * loads the library, binds its entry points, publishes the new source in activeSource and then
 * registers onLibraryFrame and starts the device. Each callback then goes through activeSource to
 * frame(), which unpacks the records, lets the tracker name the contacts and passes contact 0 to
 * the injector.
 */
#include "window/touch/irtouch_library_source.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/dynamic_library.h"
#include "support/log.h"

namespace quarix {
namespace {

constexpr size_t kRecordSize = 28;

using FrameCallback = void (*)(const uint8_t* records, int32_t count);
using StartComDevice = int32_t (*)(int32_t, int32_t);
using StopComDevice = int32_t (*)();
using RegistCallback = int32_t (*)(FrameCallback);
using SetCalibData = int32_t (*)(void*);

// The library takes a plain function: the one source it reports to.
std::atomic<IrTouchLibrarySource*> activeSource{nullptr};

void onLibraryFrame(const uint8_t* records, int32_t count) {
  if (IrTouchLibrarySource* source = activeSource.load()) source->frame(records, count);
}

struct IrTouchEntryPoints {
  StartComDevice start = nullptr;
  StopComDevice stop = nullptr;
  RegistCallback registerCallback = nullptr;
  SetCalibData setCalibration = nullptr;
};
IrTouchEntryPoints entryPoints;

}  // namespace

int32_t irTouchPixel(int32_t unit, int32_t size) {
  // The product is formed in 64 bits because it can pass the 32-bit range. A unit of 2048 on a
  // 1920 pixel screen gives 2048 * 16 * 1920 / 65536 = 960.
  return static_cast<int32_t>(static_cast<int64_t>(unit) * 16 * size / 65536);
}

IrTouchLibrarySource::IrTouchLibrarySource(std::unique_ptr<PointerInjector> injector)
    : injector_(std::move(injector)) {}

IrTouchLibrarySource::~IrTouchLibrarySource() {
  IrTouchLibrarySource* self = this;
  // Clears the pointer only if it still names this source, so destroying an old source leaves a
  // newer one connected. The exchange overwrites its first argument on failure, hence the local
  // copy.
  activeSource.compare_exchange_strong(self, nullptr);
}

void IrTouchLibrarySource::frame(const uint8_t* records, int32_t count) {
  if (count < 0 || (count > 0 && records == nullptr)) return;
  const size_t used = count > static_cast<int32_t>(IrTouchTracker::kMaxRectangles) ? IrTouchTracker::kMaxRectangles
                                                                                   : static_cast<size_t>(count);
  std::vector<IrTouchRectangle> rectangles(used);
  // Records lie 28 bytes apart but only the leading rectangle of each is copied. memcpy makes no
  // demand on the alignment of the library's buffer.
  for (size_t i = 0; i < used; ++i) std::memcpy(&rectangles[i], records + i * kRecordSize, sizeof(IrTouchRectangle));
  if (injector_ == nullptr) {
    // The tracker still sees the frame, so its contacts and ids stay current without an injector.
    tracker_.frame(rectangles);
    return;
  }
  const int32_t width = injector_->screenWidth(), height = injector_->screenHeight();
  for (const IrTouchContact& contact : tracker_.frame(rectangles)) {
    // A finger that lands while contact 0 is down gets a higher id and never moves the pointer,
    // even after contact 0 lifts, until an empty frame restarts the ids.
    if (contact.id != 0) continue;
    const int32_t x = irTouchPixel(contact.x, width), y = irTouchPixel(contact.y, height);
    switch (contact.change) {
      case IrTouchChange::Lost: injector_->leftButton(false); break;
      case IrTouchChange::New:
        // The move comes first so that the press lands at the contact and not at the pointer's old
        // place.
        injector_->moveTo(x, y);
        injector_->leftButton(true);
        break;
      case IrTouchChange::Moved: injector_->moveTo(x, y); break;
    }
  }
}

std::unique_ptr<TouchManager> makeIrTouchLibrarySource(const std::string& folder,
                                                       std::unique_ptr<PointerInjector> injector) {
  // Loaded once for the process: its entry points are kept for good.
  static const platform::DynamicLibrary* library = nullptr;
  if (library == nullptr) {
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + kIrTouchLibraryName;
    auto* loaded = new platform::DynamicLibrary(path.c_str());
    // A failed load leaves the static pointer null, so the next call tries again.
    if (!loaded->loaded()) {
      delete loaded;
      return nullptr;
    }
    library = loaded;
    library->bind("StartComDevice", &entryPoints.start);
    library->bind("StopComDevice", &entryPoints.stop);
    library->bind("RegistCallback", &entryPoints.registerCallback);
    library->bind("SetCalibData", &entryPoints.setCalibration);
  }
  auto source = std::make_unique<IrTouchLibrarySource>(std::move(injector));
  if (entryPoints.registerCallback != nullptr && entryPoints.start != nullptr) {
    // Published before the callback is registered, so that the first frame already finds its
    // source.
    activeSource.store(source.get());
    entryPoints.registerCallback(onLibraryFrame);
    entryPoints.start(1, 1);
  }
  return source;
}

}  // namespace quarix
