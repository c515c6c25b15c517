#pragma once
// Path text at the system boundary: UTF-16 script text to the UTF-8 bytes
// of Linux file names and back.

#include <string>
#include <string_view>

#include "support/text_encoding.h"

namespace quarix {

inline std::string pathToUtf8(std::u16string_view path) { return wideToUtf8(path.data(), path.size()); }
inline std::u16string pathFromUtf8(std::string_view path) { return utf8StringToWide(path); }

}  // namespace quarix
