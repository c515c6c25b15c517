/*
 * Turns a style or a font file name into a FreeType face. loadFontFamily picks an installed font
 * and hands its path and face index to loadFontFace, which searches one cache and opens the file
 * on a miss through openFontFace. FreeType reads a memory face's bytes as it needs them, so each
 * cached face is stored beside the file entry that holds them.
 */
#include "text/font_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <utility>

#include "assets/file_cache.h"
#include "support/log.h"
#include "support/text_encoding.h"
#include "text/glyph_raster.h"
#include "text/system_fonts.h"
#include "text/text_log.h"

namespace quarix {
namespace {

struct CachedFace {
  FontFace face = nullptr;
  FileCachePointer bytes;  // what the face reads, for as long as it lives
};

std::map<std::pair<std::u16string, int32_t>, CachedFace>& faceCache() {
  static std::map<std::pair<std::u16string, int32_t>, CachedFace> faces;
  return faces;
}

// Opens the entry's bytes as a face; null, logged once, when it cannot.
FontFace faceOfFile(const std::u16string& path, int32_t index, FileCachePointer& bytes) {
  const std::string name = wideStringToUtf8(path);
  if (index < 0) {
    logOnce(kLogWarning, "unable to open font '%s' face %d.", name.c_str(), index);
    return nullptr;
  }
  bytes = getOrCreateFileEntry(path);
  // The face reads these bytes for the rest of the process.
  bytes->setPurgeable(false);
  if (!fileCache().loadNow(bytes)) {
    logOnce(kLogWarning, "unable to load font '%s'", name.c_str());
    return nullptr;
  }
  FontFace face = openFontFace(bytes->data(), bytes->size(), index);
  if (face == nullptr) logOnce(kLogWarning, "unable to open font '%s' face %d.", name.c_str(), index);
  return face;
}

FontFace faceOfSystemFont(const SystemFont& font) { return loadFontFace(utf8StringToWide(font.path), font.faceIndex); }

}  // namespace

// The initialiser runs once, so a failed start is kept too: later calls return null without trying
// or logging again.
FT_LibraryRec_* fontLibrary() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&made); error != 0) {
      logPrintf(kLogError, "unable to start FreeType (error %d): no text is drawn.", error);
      return static_cast<FT_Library>(nullptr);
    }
    return made;
  }();
  return library;
}

// FreeType does not copy the bytes: they must stay in place and unchanged until closeFontFace.
FontFace openFontFace(const uint8_t* bytes, size_t size, int32_t index) {
  FT_Library library = fontLibrary();
  if (library == nullptr || bytes == nullptr || index < 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(size), index, &face) != 0) return nullptr;
  return face;
}

// Not for faces from loadFontFace, whose cache would go on handing out the freed pointer.
void closeFontFace(FontFace face) {
  if (face == nullptr) return;
  // Done while the handle is still valid; after FT_Done_Face a new face may get the same address.
  forgetRasterFace(face);
  FT_Done_Face(face);
}

FontFace loadFontFace(const std::u16string& path, int32_t index) {
  auto& faces = faceCache();
  const auto key = std::make_pair(path, index);
  if (auto found = faces.find(key); found != faces.end()) return found->second.face;
  CachedFace cached;
  cached.face = faceOfFile(path, index, cached.bytes);
  // The null face is still stored below, so the next request for this file and index ends at the
  // find; only the hold on the bytes is given up.
  if (cached.face == nullptr) cached.bytes.reset();
  return faces.emplace(key, std::move(cached)).first->second.face;
}

FontFace loadFontFamily(const StyleRecord& style) {
  const std::string family = isEmptyString(style.family) ? kDefaultFontFamily : toUtf8OrEmpty(style.family);
  const SystemFontList& fonts = systemFonts();
  if (const SystemFont* font = fonts.pick(family, style.italic, style.bold)) return faceOfSystemFont(*font);
  logOnce(kLogWarning, "unable to load font family '%s'", family.c_str());
  // Only a family that is not installed at all is replaced; one without the
  // slant asked for draws nothing.
  if (fonts.hasFamily(family) || family == kDefaultFontFamily) return nullptr;
  // Reached only when the family is not the default one, so this is never a repeat of the pick
  // that just failed.
  const SystemFont* fallback = fonts.pick(kDefaultFontFamily, style.italic, style.bold);
  return fallback != nullptr ? faceOfSystemFont(*fallback) : nullptr;
}

std::vector<std::u16string> splitFontList(std::u16string_view text, char16_t delimiter) {
  std::vector<std::u16string> runs;
  size_t start = 0;
  // For "a;;b" start goes 0, 2, 3, 5: "a" is taken, the empty run at 2 is skipped, "b" runs to the
  // end at 4, and 5 is past the size. Equality is allowed because a trailing delimiter leaves
  // start at the size, where find is still valid.
  while (start <= text.size()) {
    size_t end = text.find(delimiter, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) runs.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return runs;
}

}  // namespace quarix
