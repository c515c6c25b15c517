// image_source's from_native_browser: the page of a native_browser, read
// after its window was placed at the object's position and size.
#include <cmath>
#include <string>
#include <vector>

#include "compiler/binding/type_descriptor.h"
#include "objects/core/script_host.h"
#include "pictures/image_source_capture.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "web/native_browser_page.h"
#include "web/native_browser_record.h"
#include "web/native_browser_capture.h"

namespace quarix {
namespace {

// Upper bound for either side of the picture. At 4096 by 4096 the four-byte pixels take 67,108,864
// bytes.
constexpr float kLargestSide = 4096.0f;

// Searches the bases depth first and matches by name, so types derived from native_browser count
// too. The depth limit ends a chain of bases that loops back on itself.
bool derivesFromNativeBrowser(const TypeDescriptor* type, int32_t depth = 0) {
  if (type == nullptr || depth > 64) return false;
  if (type->name == "native_browser") return true;
  for (const TypeDescriptor* base : type->bases) {
    if (derivesFromNativeBrowser(base, depth + 1)) return true;
  }
  return false;
}

// The object comes as a bare pointer, so its header's type is looked up in the running layer
// before read casts it to a NativeBrowserRecord. Without a running layer the answer is false.
bool isNativeBrowser(void* object) {
  ScriptLayerHost* layer = runningLayerHost();
  if (layer == nullptr || object == nullptr) return false;
  const auto* header = static_cast<const ObjectHeaderLayout*>(object);
  return derivesFromNativeBrowser(layer->typeDescriptor(header->type));
}

class PagePixels final : public NativeBrowserPixels {
public:
  bool read(void* object, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) override {
    if (!isNativeBrowser(object)) {
      logPrintf(kLogWarning, "image_source.from_native_browser: the object is no native_browser");
      return false;
    }
    auto* browser = static_cast<NativeBrowserRecord*>(object);
    platform::PageHost* host = pageOf(browser);
    if (host == nullptr) return false;
    const Visobj2dRecord& visual = browser->base.base;
    const Vec2 size = visual.size;
    // A NaN or infinity must be caught before the casts to int32_t below, which are undefined for
    // them. A size under 1 would truncate to a side of 0.
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 1.0f || size.y < 1.0f ||
        !std::isfinite(visual.position.x) || !std::isfinite(visual.position.y)) {
      return false;
    }
    // The cap comes before the cast: 300.7 gives 300 and 5000 gives 4096.
    const auto w = static_cast<int32_t>(std::fmin(size.x, kLargestSide));
    const auto h = static_cast<int32_t>(std::fmin(size.y, kLargestSide));
    nativeWindowSetRect(&browser->base, static_cast<int32_t>(visual.position.x),
                        static_cast<int32_t>(visual.position.y), w, h);
    host->resize(w, h);
    std::vector<uint8_t> page;
    int32_t pageWidth = 0, pageHeight = 0;
    if (!host->pixels(page, pageWidth, pageHeight)) return false;
    // The picture is the object's size; white where the page is not yet.
    width = w;
    height = h;
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0xFF);
    // Only the overlap is copied. With w 300 and a page 280 wide, columns is 280 and the last 20
    // stay white.
    const int32_t rows = std::min(h, pageHeight), columns = std::min(w, pageWidth);
    for (int32_t row = 0; row < rows; ++row) {
      // The two buffers differ in row length, pageWidth here and w in the picture, so the copy
      // goes row by row.
      const uint8_t* from = page.data() + static_cast<size_t>(row) * static_cast<size_t>(pageWidth) * 4;
      std::copy(from, from + static_cast<size_t>(columns) * 4, rgba.data() + static_cast<size_t>(row) * w * 4);
    }
    return true;
  }
};

}  // namespace

void installNativeBrowserPixels() {
  // Static, so the pointer given to install stays valid after this function returns.
  static PagePixels pixels;
  services().install<NativeBrowserPixels>(&pixels);
}

}  // namespace quarix
