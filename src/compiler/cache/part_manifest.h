#pragma once
// What one materialisation of a kept program's unit made, stored in the
// compiled-code cache so that a later start can hand the same parts to the
// JIT without building their IR: which of the unit's definitions were
// chosen, and for each part handed on (the code that runs once, then the
// rest) its identity, the symbols it defines, and for a part compiled in
// tiers what the recompiler needs (the part's bitcode before its cheap tier
// was made, its tiered functions, and the symbols the cheap tier added).
//
// The reader is strict: it accepts exactly what the writer makes, since a
// disk fault or another build may have written the bytes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/cache/code_cache_entry.h"
#include "compiler/cache/tiered_function.h"

namespace quarix {

inline constexpr uint32_t kPartManifestFormatVersion = 1;

struct ManifestSymbol {
  std::string name;
  uint8_t flags = 0;        // the JIT's symbol flags, as their raw bits
  uint8_t targetFlags = 0;

  bool operator==(const ManifestSymbol&) const = default;
};

struct ManifestPart {
  std::string identity;                 // what the part is keyed by in the cache
  std::vector<ManifestSymbol> symbols;  // what it defines
  bool operator==(const ManifestPart&) const = default;
};

struct ManifestTiering {
  // The part's bitcode before its cheap tier, where it lies: in the body a
  // manifest was read from (a read leaves `keeper` empty: its caller holds
  // the body), or in the bitcode the compile wrote, which `keeper` holds.
  std::string_view before;
  std::shared_ptr<const void> keeper;
  std::vector<TieredFunction> functions;
  std::vector<ManifestSymbol> added;         // defined by the cheap tier, not by the unit
};

struct PartManifest {
  std::vector<std::string> chosen;  // the unit's definitions the parts hold
  std::optional<ManifestPart> once;  // the code outside loops, when split off
  ManifestPart rest;                 // everything else chosen
  std::optional<ManifestTiering> tiering;  // for `rest`, when compiled in tiers
};

// The body for `manifest`.
std::string encodePartManifest(const PartManifest& manifest);

// The manifest when `body` is exactly one well-formed body of this format
// version; nullopt for anything else. Its tiering's bitcode is a view of `body`.
std::optional<PartManifest> decodePartManifest(std::string_view body);

// The key a unit's manifest is stored under: the unit's identity, the
// tiering settings, whether the unit's variables were placed already, and
// the names requested and still to be compiled (each list in any order).
CodeCacheKey partManifestKey(std::string_view identity, std::string_view tierText, bool variablesPlaced,
                             std::vector<std::string_view> requested, std::vector<std::string_view> pending);

}  // namespace quarix
