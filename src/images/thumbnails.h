#pragma once
// Small pictures standing for files: the picture itself shrunk into a box,
// or the thumbnail the desktop has already made for any other file.

#include <cstdint>
#include <string>

namespace quarix {

class Image;

// The largest side a thumbnail request may have and still be answered by a
// thumbnail rather than by decoding the whole file.
inline constexpr int32_t kMaxThumbnailRequestSide = 120;
// The box used for a requested side of 0.
inline constexpr int32_t kDefaultThumbnailSide = 256;

// Where thumbnails come from. Implementations are called from the window
// thread and from the image cache's loader thread at once.
class ThumbnailProvider {
public:
  virtual ~ThumbnailProvider() = default;
  // A new RGBA image no larger than width x height (both above 0) for the
  // absolute path, or null.
  virtual Image* thumbnail(const std::u16string& path, int32_t width, int32_t height) = 0;
};

// Never has a thumbnail.
class NullThumbnailProvider : public ThumbnailProvider {
public:
  Image* thumbnail(const std::u16string& path, int32_t width, int32_t height) override;
};

// Pictures are decoded and shrunk; other files use the desktop's thumbnail
// cache ($XDG_CACHE_HOME or ~/.cache, thumbnails/normal and large, each named
// by the MD5 of the file's URI); folders have none.
class DesktopThumbnailProvider : public ThumbnailProvider {
public:
  Image* thumbnail(const std::u16string& path, int32_t width, int32_t height) override;
};

// The provider used by loadShellThumbnail (the desktop one unless replaced).
// The provider set must outlive every later thumbnail request.
void setThumbnailProvider(ThumbnailProvider* provider);
ThumbnailProvider& thumbnailProvider();

// A new RGBA thumbnail of the named file in a box of width x height (a side
// of 0 becomes kDefaultThumbnailSide), or null.
Image* loadShellThumbnail(const std::u16string& name, int32_t width, int32_t height);

// The "file://" URI of an absolute path, every byte outside the unreserved
// set and '/' percent-encoded: what the thumbnail cache's names digest.
std::string fileUriOf(const std::u16string& absolutePath);

// A new RGBA copy of the image shrunk (never enlarged) to fit the box,
// keeping its proportions; null when it cannot be made.
Image* shrinkToRgbaThumbnail(const Image& image, int32_t width, int32_t height);

}  // namespace quarix
