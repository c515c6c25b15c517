#pragma once
// Recognising names that are URLs rather than file paths.

#include <string_view>

namespace quarix {

// True when the name begins, case-sensitively, with "http://", "https://",
// "ftp://", "file://" or the historical "file:://"; false for an empty name.
bool isUrl(std::u16string_view name);
bool isUrl(std::string_view name);

}  // namespace quarix
