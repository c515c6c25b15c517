#pragma once
// Whether a Windows Media (ASF) file is protected: its header holds a
// content-encryption object (the standard, the extended or, inside the
// header extension, the advanced one). Anything that is not such a header
// is not protected.

#include <string>
#include <string_view>

namespace quarix {

bool asfHeaderIsProtected(std::string_view bytes);
// Reads the file's header object only.
bool isAsfFileProtected(const std::string& path);

}  // namespace quarix
