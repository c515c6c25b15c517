#pragma once
// What a script's address names: a full address keeps its scheme; a path is
// made absolute against the working folder, for the page host to make a
// file address of. UTF-8 in and out.

#include <string>

namespace quarix {

// True when the text starts with a scheme ("http:", "file:", "about:").
bool hasAddressScheme(const std::string& text);
// The address to load, or "" for an empty text.
std::string pageAddress(const std::string& text, const std::string& workingFolder);

}  // namespace quarix
