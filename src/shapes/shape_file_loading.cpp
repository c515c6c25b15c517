/*
 * Turns a file name into the draws the file describes. The extension test is cheap and touches no
 * file, so a caller can choose a loader with it first; the load then has the cached bytes parsed
 * and turns each failure, returned or thrown, into one warning and an empty result.
 */
#include "shapes/shape_file_loading.h"

#include <new>

#include "assets/file_cache.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {

bool isShapeFileName(const std::u16string& name) {
  const char16_t* extension = fileExtension(name);
  if (extension == nullptr) return false;
  // The extension comes with its dot, so "PIC.B2D" is compared as ".b2d".
  const std::u16string lower = toLowerPath(extension);
  return lower == u".b2d" || lower == u".bz2";
}

std::optional<ShapeFileDrawing> loadShapeFile(const std::u16string& name) {
  const std::string shown = detail::pathToUtf8(name);
  FileCachePointer entry = getOrCreateFileEntry(name);
  if (!entry->load()) {
    logPrintf(kLogWarning, "shape: cannot load '%s'", shown.c_str());
    return std::nullopt;
  }
  // Local to the call, so a read that throws part way hands no half-filled drawing to the caller.
  ShapeFileDrawing drawing;
  try {
    switch (readShapeFile(entry->data(), entry->size(), drawing)) {
      case ShapeFileResult::kRead:
        return drawing;
      case ShapeFileResult::kNotAShapeFile:
        logPrintf(kLogWarning, "shape: '%s' is not a shape file", shown.c_str());
        return std::nullopt;
      case ShapeFileResult::kCannotUncompress:
        logPrintf(kLogWarning, "shape: cannot uncompress '%s'", shown.c_str());
        return std::nullopt;
    }
  } catch (const ShapeFileError& error) {
    logPrintf(kLogWarning, "shape: cannot read '%s': %s", shown.c_str(), error.what());
  } catch (const std::bad_alloc&) {
    logPrintf(kLogWarning, "shape: out of memory reading '%s'", shown.c_str());
  }
  return std::nullopt;
}

}  // namespace quarix
