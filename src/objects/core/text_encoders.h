#pragma once
// Escaped and encoded forms of script text and their decoders, digests and
// the plain comma-separated-value splitter. The byte-oriented coders work on
// the UTF-8 form of the text; decoded bytes that are not valid UTF-8 become
// U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>

#include "objects/core/map_support.h"
#include "script/script_string.h"

namespace quarix {

// The byte forms, for callers in C++ (save_binary_string uses the decoder).
std::string cEscapeBytes(std::string_view bytes);
std::string cUnescapeBytes(std::string_view text);
std::string urlEscapeBytes(std::string_view bytes);
std::string urlUnescapeBytes(std::string_view text);
std::string base64EncodeBytes(std::string_view bytes);
// Standard alphabet with '=' padding; false (and nothing decoded) for a text
// whose length is not a multiple of four, with a character outside the
// alphabet, or with padding other than one or two final '='.
bool base64DecodeBytes(std::string_view text, std::string* bytes);
std::string md5HexUpper(std::string_view bytes);

// The natives.
ScriptString* cEncode(const ScriptString* text);
ScriptString* cDecode(const ScriptString* text);
ScriptString* xmlEncode(const ScriptString* text);
ScriptString* xmlDecode(const ScriptString* text);
ScriptString* urlEncode(const ScriptString* text);
ScriptString* urlDecode(const ScriptString* text);
ScriptString* base64Encode(const ScriptString* text);
ScriptString* base64Decode(const ScriptString* text);
ScriptString* md5Native(const ScriptString* text);
uint32_t crc32Native(const ScriptString* text);
// Rows of fields split at commas and line feeds (no quoting).
MapHandle* csvNative(const ScriptString* text, bool trim);

}  // namespace quarix
