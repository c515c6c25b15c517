/*
 * Turns script strings into bytes on disk and file bytes back into script strings. The three
 * savers differ in how they encode the text and share writeBytes, which goes straight to disk. The
 * two loaders read through the shared file cache but drop the path's entry first, so a file that
 * was just saved is not answered from stale bytes.
 */
#include "objects/files/file_natives.h"

#include <cstdio>
#include <string>
#include <vector>

#include "objects/core/text_encoders.h"
#include "assets/file_cache.h"
#include "support/paths.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

// Writes the bytes to the file (created or emptied); false when the file
// cannot be opened or not every byte was written.
bool writeBytes(const ScriptString* path, const void* bytes, size_t count) {
  if (isEmptyString(path)) return false;
  const std::string name = detail::pathToUtf8(stringView(path));
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  // With no bytes the data pointer may be null, so fwrite is skipped; the file is still created or
  // emptied and the call succeeds.
  const size_t written = count == 0 ? 0 : std::fwrite(bytes, 1, count, file);
  // fclose flushes the buffered bytes, so a full disk may show up only here. It runs even after a
  // short write, which releases the handle.
  const bool closed = std::fclose(file) == 0;
  return written == count && closed;
}

// The entry of the path, read afresh; null when it cannot be loaded.
FileCachePointer freshEntry(const ScriptString* path) {
  const std::u16string name(stringView(path));
  // The removal must come before the lookup, or getOrCreateFileEntry could return an entry loaded
  // earlier.
  fileCache().remove(name);
  FileCachePointer entry = getOrCreateFileEntry(name);
  if (!entry || !entry->load()) return nullptr;
  return entry;
}

}  // namespace

bool saveString(const ScriptString* text, const ScriptString* path) {
  const std::string bytes = toUtf8OrEmpty(text);
  return writeBytes(path, bytes.data(), bytes.size());
}

bool saveUnicodeString(const ScriptString* text, const ScriptString* path) {
  std::vector<unsigned char> bytes;
  for (const char16_t unit : stringView(text)) {
    // Low byte first whatever the host's order: U+20AC is written as AC 20.
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return writeBytes(path, bytes.data(), bytes.size());
}

bool saveBinaryString(const ScriptString* text, const ScriptString* path) {
  std::string bytes;
  base64DecodeBytes(toUtf8OrEmpty(text), &bytes);
  if (bytes.empty()) return true;  // nothing decoded: nothing written
  return writeBytes(path, bytes.data(), bytes.size());
}

ScriptString* loadString(const ScriptString* path) {
  if (isEmptyString(path)) return nullptr;
  FileCachePointer entry = freshEntry(path);
  if (!entry) return nullptr;
  return scriptStringFromWide(utf8BytesToWide(entry->data(), entry->size()));
}

ScriptString* loadUnicodeString(const ScriptString* path) {
  if (isEmptyString(path)) return nullptr;
  FileCachePointer entry = freshEntry(path);
  if (!entry || entry->data() == nullptr) return nullptr;
  // Two bytes make one unit, so an odd last byte is dropped: 5 bytes give 2 units.
  std::u16string units(entry->size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(entry->data()[2 * i] | (entry->data()[2 * i + 1] << 8));
  }
  return scriptStringFromWide(utf16ToWide(units.data(), units.size()));
}

ScriptString* pathBasename(const ScriptString* path) {
  const std::u16string_view text = stringView(path);
  const size_t slash = text.rfind(u'/');
  // Without a '/' the whole path is the name; a path ending in '/' gives an empty name.
  if (slash == std::u16string_view::npos) return copyScriptString(path);
  return scriptStringFromWide(text.substr(slash + 1));
}

ScriptString* pathDirname(const ScriptString* path) {
  const std::u16string_view text = stringView(path);
  const size_t slash = text.rfind(u'/');
  // Null also when the last '/' is the first character: "/a" has no dirname here, while "/a/b"
  // gives "/a".
  if (slash == std::u16string_view::npos || slash == 0) return nullptr;
  return scriptStringFromWide(text.substr(0, slash));
}

ScriptString* pathExtension(const ScriptString* path) {
  if (isEmptyString(path)) return nullptr;
  const std::u16string text(stringView(path));
  const char16_t* extension = fileExtension(text);
  return extension == nullptr ? nullptr : scriptStringFromWide(extension);
}

ScriptString* pathFullpath(const ScriptString* path) {
  if (isEmptyString(path)) return nullptr;
  return scriptStringFromWide(fullPath(stringView(path)));
}

}  // namespace quarix
