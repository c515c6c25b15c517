#pragma once
// The registry natives over the engine's own store: one SQLite file,
// <config home>/quarix/registry.sqlite3, holding keys and typed values under
// the five root names. Key and value names compare without regard to ASCII
// case; every statement binds its texts as parameters.
//
// A registry path is "ROOT\sub\key\value": at least two backslashes, the
// root compared exactly, the value name after the last backslash (empty =
// the key's default value).

#include <cstdint>
#include <string>
#include <string_view>

#include "objects/core/map_support.h"
#include "script/script_string.h"

namespace quarix {

// Value types as the store keeps them.
inline constexpr int32_t kRegistrySz = 1;
inline constexpr int32_t kRegistryExpandSz = 2;
inline constexpr int32_t kRegistryDword = 4;
inline constexpr int32_t kRegistryMultiSz = 7;
inline constexpr int32_t kRegistryQword = 11;

struct RegistryPath {
  std::string root;     // one of the five root names
  std::string key;      // sub-key components joined by '\', no leading or trailing '\'
  std::string value;    // value name, may be empty
};

// Splits a path; false (with the documented warning) when it is invalid.
bool parseRegistryPath(std::u16string_view path, RegistryPath* parsed);

// The store's file: <config home>/quarix/registry.sqlite3.
std::string registryStorePath();

// Stores raw value bytes of any type under a path (creating its keys); the
// natives' writer and a seam for tests of the reader.
bool registryStoreValue(const RegistryPath& path, int32_t type, std::string_view bytes);

bool registryWriteString(const ScriptString* path, const ScriptString* text);
bool registryWriteNumber(const ScriptString* path, int32_t number);
ScriptString* registryRead(const ScriptString* path);
MapHandle* registryEnum(const ScriptString* path);

}  // namespace quarix
