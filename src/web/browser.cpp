/*
 * Keeps an off-screen web page and draws its pixels as a textured quad, while script mouse and
 * character calls are passed on to the page. The constructor makes the page host and assigning url
 * loads an address into it. A render then logs what the page reported, fits the page and its atlas
 * slot to the object's size, uploads the pixels if they changed and builds the quad. When no host
 * could be made the page stays null: hostOf then answers null, input does nothing and a render
 * draws nothing.
 */
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compiler/binding/type_descriptor.h"
#include "objects/core/script_host.h"
#include "pictures/picture_geometry.h"
#include "platform/page_host.h"
#include "renderers/atlas/texture_atlas.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"
#include "support/log.h"
#include "web/browser_record.h"
#include "web/page_address.h"

namespace quarix {

// The page behind "TAB", and the stamp of its pixels last uploaded.
struct BrowserPage {
  std::unique_ptr<platform::PageHost> host;
  // Means something only while uploaded is true; resizeBrowser clears that flag and leaves the
  // stamp as it was.
  uint64_t uploadedStamp = 0;
  bool uploaded = false;
  // Kept between frames as the buffer the host fills and the atlas upload reads.
  std::vector<uint8_t> pixels;
};

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int32_t kFirstWidth = 800;
constexpr int32_t kFirstHeight = 600;
constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr float kLargestSide = 4096.0f;
// The atlas format of 32-bit RGBA pixels (the images' kImageRgba).
constexpr int32_t kRgbaFormat = 4;

platform::PageHost* hostOf(const BrowserRecord* browser) {
  return browser != nullptr && browser->page != nullptr ? browser->page->host.get() : nullptr;
}

bool derivesFromBrowser(const TypeDescriptor* type, int32_t depth = 0) {
  // The depth limit ends the walk 64 levels above the first type, so a chain of bases that loops
  // cannot recurse without end.
  if (type == nullptr || depth > 64) return false;
  if (type->code == kClassBrowser) return true;
  for (const TypeDescriptor* base : type->bases) {
    if (derivesFromBrowser(base, depth + 1)) return true;
  }
  return false;
}

// The running layer's focus object when it is a browser, else null.
BrowserRecord* focusBrowser() {
  ScriptLayerHost* layer = runningLayerHost();
  if (layer == nullptr) return nullptr;
  void* focus = layer->focusObject();
  if (focus == nullptr) return nullptr;
  // The focus object can be of another class, so its type is read from the header at its start and
  // checked before the pointer is cast.
  const auto* header = static_cast<const ObjectHeaderLayout*>(focus);
  return derivesFromBrowser(layer->typeDescriptor(header->type)) ? static_cast<BrowserRecord*>(focus) : nullptr;
}

bool isFocusObject(const BrowserRecord* browser) {
  ScriptLayerHost* layer = runningLayerHost();
  return layer != nullptr && browser != nullptr && layer->focusObject() == browser;
}

// Setting the slot to null lets both resizeBrowser and destroyBrowser call this without freeing a
// slot twice.
void releaseSlot(BrowserRecord* browser) {
  if (browser->slot == nullptr) return;
  textureAtlas().atlasFree(browser->slot);
  browser->slot = nullptr;
}

// What the page reported since the last frame, as log lines: scripts get no
// events from this class.
void logPageEvents(platform::PageHost& host) {
  for (const platform::PageEvent& event : host.takeEvents()) {
    switch (event.kind) {
      case platform::PageEvent::Kind::loadFailed:
        logPrintf(kLogWarning, "browser: the page did not load: %s", event.text.c_str());
        break;
      case platform::PageEvent::Kind::processEnded:
        logPrintf(kLogError, "browser: the page is gone: %s", event.text.c_str());
        break;
      case platform::PageEvent::Kind::popupRefused:
        logPrintf(kLogInfo, "browser: the page's new window was not opened");
        break;
      case platform::PageEvent::Kind::statusText:
      case platform::PageEvent::Kind::titleChanged:
      case platform::PageEvent::Kind::progress:
      case platform::PageEvent::Kind::committed:
      case platform::PageEvent::Kind::finished:
      case platform::PageEvent::Kind::historyChanged:
      case platform::PageEvent::Kind::scrolled: break;
    }
  }
}

// The new slot holds none of the page's pixels, so uploaded is cleared even though the frame stamp
// may not have moved. The allocation can leave the slot null; renderBrowser tests for that and
// tries again at the next frame.
void resizeBrowser(BrowserRecord* browser, int32_t width, int32_t height) {
  if (platform::PageHost* host = hostOf(browser)) host->resize(width, height);
  releaseSlot(browser);
  browser->slot = textureAtlas().atlasAllocate(kRgbaFormat, 0, width, height);
  if (browser->page != nullptr) browser->page->uploaded = false;
}

// The page's pixels into the slot, when they changed since the last upload
// (or the slot is new). False when there is nothing to show yet.
bool uploadPage(BrowserRecord* browser) {
  // The caller must have checked that the page, its host and the slot exist, since all three are
  // dereferenced here.
  BrowserPage& page = *browser->page;
  AtlasSlot& slot = *browser->slot;
  const bool noTexture = slot.page == nullptr || slot.page->texture == nullptr;
  // The stamp is read before the pixels. If a new frame arrives between the two calls, the older
  // stamp is the one remembered, so the next render uploads once more instead of missing that
  // frame.
  const uint64_t stamp = page.host->frameStamp();
  if (page.uploaded && !noTexture && stamp == page.uploadedStamp) return true;
  int32_t width = 0, height = 0;
  // The upload is given only a pointer, so the pixels must have exactly the slot's size. A frame
  // of any other size, such as one from before a resize, is left out and nothing is drawn until a
  // fitting one comes.
  if (!page.host->pixels(page.pixels, width, height) || width != slot.width || height != slot.height) return false;
  if (textureAtlas().atlasUpload(&slot, page.pixels.data()) != 0) return false;
  page.uploadedStamp = stamp;
  page.uploaded = true;
  return true;
}

}  // namespace

void initBrowser(BrowserRecord* browser) {
  if (browser == nullptr) return;
  initVisobj2d(&browser->base);
  browser->agent = nullptr;
  browser->url = nullptr;
  browser->state = 0;
  browser->status = nullptr;
  browser->page = nullptr;
  browser->slot = nullptr;
  // renderBrowser refuses sizes below 1, so the first size it accepts differs from this one and
  // makes the slot.
  browser->oldSize = {0.0f, 0.0f};
  browser->hasFocus = false;
  browser->base.base.renderCallback = renderBrowser;

  // The members are all set before the host is made, because a failure returns early and the
  // object must still be fit to render (-1) and to destroy.
  std::string why;
  std::unique_ptr<platform::PageHost> host = platform::createPageHost(kFirstWidth, kFirstHeight, why);
  if (host == nullptr) {
    logPrintf(kLogError, "browser: web pages cannot be shown: %s", why.c_str());
    return;
  }
  const std::string notes = platform::takePageHostNotes();
  if (!notes.empty()) logPrintf(kLogWarning, "browser: %s", notes.c_str());
  browser->page = new BrowserPage{std::move(host), 0, false, {}};
}

void destroyBrowser(BrowserRecord* browser) {
  if (browser == nullptr) return;
  // Deleting the page ends its host as well, through the unique_ptr.
  delete browser->page;
  browser->page = nullptr;
  releaseSlot(browser);
  visobjReleaseMeshComponents(&browser->base.base);
}

// Reads the address from the record, so url must already hold the new value. An empty url is
// logged but leaves the current page in place.
void setBrowserUrl(BrowserRecord* browser) {
  if (browser == nullptr) return;
  const std::string text = toUtf8OrEmpty(browser->url);
  logPrintf(kLogInfo, "load('%s')", text.c_str());
  platform::PageHost* host = hostOf(browser);
  if (host == nullptr || text.empty()) return;
  // With an error code, a failing current_path gives an empty path instead of throwing.
  std::error_code ignored;
  const std::string folder = std::filesystem::current_path(ignored).string();
  host->load(pageAddress(text, folder));
}

int32_t renderBrowser(VisobjRecord* object) {
  auto* browser = reinterpret_cast<BrowserRecord*>(object);
  if (browser == nullptr) return -1;
  if (BrowserRecord* focus = focusBrowser(); focus != nullptr && !focus->hasFocus) {
    if (platform::PageHost* host = hostOf(browser)) host->focus();
    focus->hasFocus = true;
  }
  platform::PageHost* host = hostOf(browser);
  if (host == nullptr) return -1;
  // Events are taken before the size is checked, so they are logged even in frames that draw
  // nothing.
  logPageEvents(*host);

  const Vec2 size = browser->base.size;
  // The sizes are converted to int32_t below: NaN and infinity have no defined result there, and
  // anything under 1 would become a side of 0 or less.
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 1.0f || size.y < 1.0f) return -1;
  // The page is drawn at most this large (64 MiB of pixels); a larger
  // object shows it stretched.
  const auto width = static_cast<int32_t>(std::fmin(size.x, kLargestSide));
  // The fraction is cut off: an object of 5000 x 300.7 gets a page and slot of 4096 x 300, while
  // the quad keeps the full 5000 x 300.7.
  const auto height = static_cast<int32_t>(std::fmin(size.y, kLargestSide));
  // The object's own size is compared, not the limited one, so going from 5000 to 6000 wide makes
  // a new slot although the page stays 4096 wide.
  if (size.x != browser->oldSize.x || size.y != browser->oldSize.y || browser->slot == nullptr) {
    resizeBrowser(browser, width, height);
    browser->oldSize = size;
  }
  if (browser->slot == nullptr || !host->documentReady() || !uploadPage(browser)) return -1;

  AtlasSlot& slot = *browser->slot;
  MeshComponent* component = visobjOwnSingleComponent(object, kPrimitiveTriangles, kQuadVertices, kQuadIndices);
  if (component == nullptr) return -1;
  Material& material = component->material;
  // No lighting and a white diffuse colour leave the page's colours as they are.
  material.zbuffer = false;
  material.zwriteEnable = false;
  material.lighting = false;
  material.gouraudShading = false;
  material.diffuse = kOpaqueWhite;
  material.texture[0].texture = slot.page->texture;
  material.texture[0].hasMipmaps = false;
  // Corners 0 and 3 give the two ends of the u and v ranges, so the quad samples just this slot's
  // part of the shared texture.
  const PictureUv uv{slot.corners[0].u, slot.corners[0].v, slot.corners[3].u, slot.corners[3].v};
  buildPictureQuad(*component, size, uv);
  return 0;
}

void browserMouseDown(BrowserRecord* browser, int32_t x, int32_t y, int32_t) {
  if (platform::PageHost* host = hostOf(browser)) host->click(x, y);
}

void browserMouseUp(BrowserRecord* browser, int32_t x, int32_t y, int32_t) {
  if (platform::PageHost* host = hostOf(browser)) host->mouseUp(x, y);
}

void browserMouseMove(BrowserRecord* browser, int32_t x, int32_t y, int32_t) {
  if (platform::PageHost* host = hostOf(browser)) host->mouseMove(x, y);
}

// Sends nothing to the page: it only notes the focus. Text reaches the page through
// browserKeyPress.
void browserKeyDown(BrowserRecord* browser, int32_t, int32_t) {
  if (isFocusObject(browser) && !browser->hasFocus) browser->hasFocus = true;
}

void browserKeyPress(BrowserRecord* browser, int32_t character, int32_t modifiers) {
  browserKeyDown(browser, character, modifiers);
  if (!isFocusObject(browser)) return;
  // Whole code points: a character outside the first plane is one press.
  const auto code = static_cast<uint32_t>(character);
  // Surrogate halves are no characters by themselves: 0x1F600 is accepted as one press, while
  // 0xD83D is logged and dropped.
  if (character <= 0 || code > kLastCodePoint || (code >= 0xD800 && code <= 0xDFFF)) {
    logPrintf(kLogWarning, "browser.key_press: %d is not a character", character);
    return;
  }
  if (platform::PageHost* host = hostOf(browser)) host->typeCharacter(code);
}

void browserStop(BrowserRecord*, int32_t, int32_t) {}

void browserNavigateForward(BrowserRecord*) {}

bool browserCanNavigate(BrowserRecord*) { return false; }

}  // namespace quarix
