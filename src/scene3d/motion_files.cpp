/*
 * Picks the motion reader or writer from a file name's extension. An unknown extension gives null
 * or -1, while an error thrown by a reader passes through to the caller.
 */
#include "scene3d/motion_files.h"

#include <string_view>

#include "scene3d/bz3.h"
#include "scene3d/htr.h"
#include "scene3d/package_motion.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {

namespace {

bool extensionIs(const char16_t* extension, std::u16string_view wanted) {
  if (extension == nullptr) return false;
  // Only the extension is put in lower case, so `wanted` must be given in lower case with its dot;
  // "walk.HTR" then matches ".htr".
  return toLowerPath(extension) == wanted;
}

}  // namespace

// The caller owns the motion returned.
Motion* loadMotionFile(const std::u16string& name, const uint8_t* data, uint32_t size) {
  const char16_t* extension = fileExtension(name);
  Motion* motion = nullptr;
  if (extensionIs(extension, u".b3d") || extensionIs(extension, u".bz3")) {
    motion = readBz3Motion(data, size);
  } else if (extensionIs(extension, u".htr")) {
    motion = readHtr(data, size);
  } else if (extensionIs(extension, u".qvx")) {
    motion = readPackageMotion(data, size);
  } else {
    logPrintf(kLogWarning, "loadMotionFile('%s'): not a motion file name", detail::pathToUtf8(name).c_str());
    return nullptr;
  }
  // The readers receive only bytes, so the name is set here, once a reader has given a motion.
  if (motion != nullptr) motion->name = name;
  return motion;
}

int saveMotionFile(const std::u16string& path, const Motion& motion) {
  const char16_t* extension = fileExtension(path);
  if (extensionIs(extension, u".htr")) return writeHtr(path, motion);
  // Nothing is written: the caller must not take these for saved files.
  if (extensionIs(extension, u".b3d") || extensionIs(extension, u".bz3") || extensionIs(extension, u".qvx")) {
    logPrintf(kLogInfo, "not implemented");
    return -1;
  }
  logPrintf(kLogInfo, "saveMotionFile('%s'): not a motion file name", detail::pathToUtf8(path).c_str());
  return -1;
}

}  // namespace quarix
