#pragma once
// FreeType faces: one library for the process, faces opened from bytes
// read through the file cache (disk, packages, downloads) and kept, with
// those bytes, for the rest of the process. Window thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/glyph.h"
#include "text/style_record.h"

struct FT_LibraryRec_;

namespace quarix {

// The process's FreeType library, started on first use; null (logged once)
// when it does not start.
FT_LibraryRec_* fontLibrary();

// The face of a font file (a name the file cache knows), cached by (path,
// index). A file that cannot be read ("unable to load font '%ls'") or that
// FreeType cannot open ("unable to open font '%ls' face %d"), and a
// negative index, are logged once and cached as null.
FontFace loadFontFace(const std::u16string& path, int32_t index);
// The face for the style's family, slant and weight (the default family
// when the style names none). A family that is not installed logs "unable
// to load font family '%ls'" once and the default family serves instead;
// a family without a font of the style's slant logs the same and gives null.
FontFace loadFontFamily(const StyleRecord& style);
// The runs of the text between delimiters, empty runs left out.
std::vector<std::u16string> splitFontList(std::u16string_view text, char16_t delimiter = u';');

// A face over bytes the caller keeps; null when FreeType refuses them or the
// index is negative. For code that manages its own bytes (the fuzz target);
// closeFontFace releases it.
FontFace openFontFace(const uint8_t* bytes, size_t size, int32_t index);
void closeFontFace(FontFace face);

}  // namespace quarix
