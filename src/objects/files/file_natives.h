#pragma once
// Saving script text to disk files, loading a file's text through the file
// cache (disk files, package resources and URLs alike), and taking '/'
// paths apart.

#include "script/script_string.h"

namespace quarix {

// save_as and save_string: the UTF-8 bytes of the text.
bool saveString(const ScriptString* text, const ScriptString* path);
// UTF-16 little-endian units, no byte-order mark.
bool saveUnicodeString(const ScriptString* text, const ScriptString* path);
// The bytes that the Base64 text decodes to.
bool saveBinaryString(const ScriptString* text, const ScriptString* path);

// load and load_string: the bytes read afresh and read as UTF-8.
ScriptString* loadString(const ScriptString* path);
// The bytes read as UTF-16 honouring a byte-order mark.
ScriptString* loadUnicodeString(const ScriptString* path);

ScriptString* pathBasename(const ScriptString* path);
ScriptString* pathDirname(const ScriptString* path);
ScriptString* pathExtension(const ScriptString* path);
ScriptString* pathFullpath(const ScriptString* path);

}  // namespace quarix
