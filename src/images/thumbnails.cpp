/*
 * Turns a file path into a small RGBA image. loadShellThumbnail resolves the name and fills in
 * missing sides, then asks the current provider. The desktop provider decodes a picture file
 * itself and otherwise, or when that fails, looks for a PNG in the desktop's cache, named by the
 * digest of fileUriOf. Both routes end in shrinkToRgbaThumbnail, whose result is a new image
 * handed to the caller. The provider pointer is the only state this code changes between calls.
 */
#include "images/thumbnails.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "assets/file_cache.h"
#include "images/image.h"
#include "images/image_files.h"
#include "support/log.h"
#include "support/md5.h"
#include "support/paths.h"

namespace quarix {
namespace {

// A thumbnail file larger than this is not a thumbnail.
constexpr std::streamsize kMaxThumbnailFileBytes = 16 << 20;

// The desktop's thumbnail folders, smallest first, with the side each holds.
struct ThumbnailFolder {
  const char* name;
  int32_t side;
};
constexpr ThumbnailFolder kThumbnailFolders[] = {
    {"normal", 128},
    {"large", 256},
};

DesktopThumbnailProvider defaultProvider;
ThumbnailProvider* currentProvider = &defaultProvider;

// Plain ASCII ranges keep the answer independent of the locale. The slash passes so that path
// separators survive in the URI.
bool isUnreservedUriByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}


// $XDG_CACHE_HOME/thumbnails when it is set to an absolute path, else
// $HOME/.cache/thumbnails; empty when neither is known.
std::string thumbnailRoot() {
  const char* cacheHome = std::getenv("XDG_CACHE_HOME");
  if (cacheHome != nullptr && cacheHome[0] == '/') return std::string(cacheHome) + "/thumbnails";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/thumbnails";
  return std::string();
}

// Opening at the end makes tellg give the size before anything is allocated. A missing, empty or
// oversized file gives false, and so does a short read, which leaves bytes already resized.
bool readSmallFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamsize size = in.tellg();
  if (size <= 0 || size > kMaxThumbnailFileBytes) return false;
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

// The full-size decode is freed on return; the thumbnail is a separate image.
Image* decodeShrunk(const char* name, const uint8_t* bytes, size_t size, int32_t width, int32_t height) {
  std::unique_ptr<Image> decoded(decodeImage(name, bytes, size, 0, 0));
  if (!decoded) return nullptr;
  return shrinkToRgbaThumbnail(*decoded, width, height);
}

// The file's bytes belong to the cache entry, so file has to stay in scope until decoding is done.
Image* pictureThumbnail(const std::u16string& path, int32_t width, int32_t height) {
  FileCachePointer file = getOrCreateFileEntry(path);
  if (!file->load()) return nullptr;
  return decodeShrunk(detail::pathToUtf8(path).c_str(), file->data(), file->size(), width, height);
}

// The folder whose thumbnails are at least as big as the box comes first.
Image* cachedThumbnail(const std::u16string& path, int32_t width, int32_t height) {
  const std::string root = thumbnailRoot();
  if (root.empty()) return nullptr;
  // The digest covers the exact URI text, so any change to the escaping in fileUriOf makes every
  // lookup miss.
  const std::string file = md5Hex(fileUriOf(path), false) + ".png";
  const int32_t side = width > height ? width : height;
  // A 128 x 100 box has side 128, not above 128, so "normal" is tried first; with side 129 turn 0
  // picks index 1, "large", and turn 1 falls back to index 0. The fallback may be smaller than the
  // box, since thumbnails are not enlarged.
  const bool largeFirst = side > kThumbnailFolders[0].side;
  for (int turn = 0; turn < 2; ++turn) {
    const ThumbnailFolder& folder = kThumbnailFolders[largeFirst ? 1 - turn : turn];
    std::vector<uint8_t> bytes;
    // An unreadable file, like one that does not decode below, only moves the search on to the
    // other folder.
    if (!readSmallFile(root + "/" + folder.name + "/" + file, bytes)) continue;
    if (Image* image = decodeShrunk("thumbnail.png", bytes.data(), bytes.size(), width, height)) return image;
  }
  return nullptr;
}

// Types without alpha become opaque. The default case reads four bytes, so a type that reaches it
// must have four bytes per pixel in RGBA order.
void copyPixelAsRgba(uint32_t type, const uint8_t* from, uint8_t* to) {
  switch (type) {
    case kImageGrey: to[0] = to[1] = to[2] = from[0]; to[3] = 255; return;
    case kImageRgb: to[0] = from[0]; to[1] = from[1]; to[2] = from[2]; to[3] = 255; return;
    case kImageBgr: to[0] = from[2]; to[1] = from[1]; to[2] = from[0]; to[3] = 255; return;
    default: to[0] = from[0]; to[1] = from[1]; to[2] = from[2]; to[3] = from[3]; return;
  }
}

}  // namespace

Image* NullThumbnailProvider::thumbnail(const std::u16string&, int32_t, int32_t) { return nullptr; }

Image* DesktopThumbnailProvider::thumbnail(const std::u16string& path, int32_t width, int32_t height) {
  if (isDirectory(path)) return nullptr;
  // A picture that cannot be decoded still gets a chance in the desktop's cache.
  if (isImageFileName(detail::pathToUtf8(path).c_str())) {
    if (Image* image = pictureThumbnail(path, width, height)) return image;
  }
  return cachedThumbnail(path, width, height);
}

void setThumbnailProvider(ThumbnailProvider* provider) {
  // Null brings the built-in provider back, so currentProvider is never null. The pointer is not
  // owned.
  currentProvider = provider != nullptr ? provider : &defaultProvider;
}

ThumbnailProvider& thumbnailProvider() { return *currentProvider; }

std::string fileUriOf(const std::u16string& absolutePath) {
  std::string uri = "file://";
  char escaped[4];
  // The unsigned type matters: a byte above 127 held as a negative char would print as eight hex
  // digits. A space becomes %20, and each byte of a multi-byte character is escaped on its own,
  // three characters plus the terminator in escaped.
  for (unsigned char c : detail::pathToUtf8(absolutePath)) {
    if (isUnreservedUriByte(c)) {
      uri += static_cast<char>(c);
      continue;
    }
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    uri += escaped;
  }
  return uri;
}

Image* shrinkToRgbaThumbnail(const Image& image, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return nullptr;
  // The tighter side decides: 400 x 200 in a 100 x 100 box gives min(1, 0.25, 0.5) = 0.25, so 100
  // x 50. The 1.0 keeps small images at their own size.
  const double scale = std::fmin(1.0, std::fmin(static_cast<double>(width) / image.width,
                                                static_cast<double>(height) / image.height));
  // A very thin image would round to nothing: 1000 x 2 at scale 0.1 has height 0.2, rounded to 0
  // and raised to 1.
  const auto shrunkWidth = static_cast<int32_t>(std::fmax(1.0, std::lround(image.width * scale)));
  const auto shrunkHeight = static_cast<int32_t>(std::fmax(1.0, std::lround(image.height * scale)));
  // Resizing works in place and the caller's image is const, so a copy is shrunk.
  std::unique_ptr<Image> shrunk(copyImage(image));
  if (!shrunk) return nullptr;
  if (shrunkWidth != shrunk->width || shrunkHeight != shrunk->height) shrunk->resize(shrunkWidth, shrunkHeight, 2);
  // Success is judged by the size the image has now.
  if (shrunk->width != shrunkWidth || shrunk->height != shrunkHeight) return nullptr;
  Image* rgba = newImage(kImageRgba, shrunkWidth, shrunkHeight);
  if (rgba == nullptr) return nullptr;
  // The pixels are walked as one run with no gap between rows, so row order carries over
  // unchanged. The product is taken in 64 bits so large sizes do not overflow.
  const int64_t pixelCount = static_cast<int64_t>(shrunkWidth) * shrunkHeight;
  for (int64_t i = 0; i < pixelCount; ++i) {
    copyPixelAsRgba(shrunk->type, shrunk->pixels + i * shrunk->bytesPerPixel, rgba->pixels + i * 4);
  }
  return rgba;
}

Image* loadShellThumbnail(const std::u16string& name, int32_t width, int32_t height) {
  const std::u16string path = fullPath(name);
  if (path.empty()) return nullptr;
  // Each side is defaulted on its own and negatives count as missing, which gives providers the
  // positive sides they are promised.
  if (width <= 0) width = kDefaultThumbnailSide;
  if (height <= 0) height = kDefaultThumbnailSide;
  // A provider fault costs the thumbnail, never the caller's thread.
  try {
    return thumbnailProvider().thumbnail(path, width, height);
  } catch (...) {
    logPrintf(1, "Exception caught loading thumbnail '%s'", detail::pathToUtf8(path).c_str());
    return nullptr;
  }
}

}  // namespace quarix
