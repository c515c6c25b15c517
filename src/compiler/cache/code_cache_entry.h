#pragma once
// The file format of one entry of the compiled-code cache: a fixed header
// (a magic, the format version, the body's length, the key the entry was
// written for and a BLAKE3 digest of the body) followed by the body, the
// machine code of one part as a list of object files (or, for a program
// entry, what program_cache_entry.h describes). The reader trusts nothing in
// the file: another engine build, another user's tools or a disk fault may
// have written it, and a crash may have cut it short.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

using CodeCacheKey = std::array<uint8_t, 32>;

inline constexpr uint32_t kCodeCacheFormatVersion = 3;
inline constexpr size_t kCodeCacheHeaderSize = 88;

// The whole entry for `body`, to be written as one file.
std::string encodeCodeCacheEntry(const CodeCacheKey& key, std::string_view body);

// The body when `bytes` are one whole, intact entry written for `key` by this
// format version; nullopt for anything else (another key, a cut or longer
// file, a changed byte).
std::optional<std::string_view> decodeCodeCacheEntry(std::string_view bytes, const CodeCacheKey& key);

// The body of a part's entry: the object files its machine code was made
// as (one, or one per chunk of a part compiled on several threads; see
// split_compile_layer.h), each preceded by its length, after their count.
inline constexpr size_t kMostCodeCacheObjects = 64;
std::string encodeCodeCacheObjects(const std::vector<std::string_view>& objects);
// The objects when `body` is exactly such a list of 1 to kMostCodeCacheObjects
// objects, none empty; nullopt for anything else.
std::optional<std::vector<std::string_view>> decodeCodeCacheObjects(std::string_view body);

// The key as 64 lower-case hex digits (the entry's file name).
std::string codeCacheKeyText(const CodeCacheKey& key);

}  // namespace quarix
