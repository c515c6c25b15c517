#pragma once
// The two versions of a function compiled in tiers. The cheap one runs
// first: callers reach it through a stub under the function's own name
// that jumps through a pointer slot, and it counts its calls and the turns
// of its loops. When the count reaches the threshold it reports the slot
// once; the function is then compiled again, fully optimised, from a copy
// of the part as it was before the cheap version was made, and the slot is
// pointed at the new version (so the next call runs it). A cheap version
// still turning an outermost loop moves over into the new one at the head
// of that loop, through an entry of its own (see loop_entries.h).

#include <cstdint>
#include <string>
#include <vector>

#include <llvm/IR/Module.h>

#include "compiler/cache/tiered_function.h"

namespace quarix {

// The symbol the cheap version calls when a function turns hot; it takes
// the function's slot.
inline constexpr const char* kHotFunctionSymbol = "quarix.tier.hot";

// Names made for a function `name`.
std::string cheapVersionName(const std::string& name);
std::string hotVersionName(const std::string& name);
std::string hotEntryName(const std::string& name, size_t head);

// The cheap tier for a part: each function that the optimiser would work
// on becomes a stub, a slot and a counted cheap version, and the part is
// marked to be compiled cheaply. The functions tiered (none when the part
// has nothing to tier; the part is then unchanged).
std::vector<TieredFunction> makeCheapTier(llvm::Module& part, uint64_t threshold);

// Marks a part to be compiled with the cheap pipeline and fast selection
// even though it loops, and tells whether a part is marked.
void markCheapTier(llvm::Module& part);
bool isCheapTier(const llvm::Module& part);

// What one recompilation makes: the entries at the loop heads (what a
// running cheap version needs first), or the whole function (what later
// calls run).
enum class HotVersion { Entries, Whole };

// In `part`, a copy of the part before makeCheapTier, makes an optimised
// version of `function`: an entry per head as hotEntryName (a head whose
// entry cannot be made gets none; entriesMade says which were), or its whole
// body as hotVersionName. The other functions become bodies only for
// inlining and the variables declarations, so the part defines nothing
// else. False when the function is missing, no entry could be made, or the
// part cannot be taken apart this way.
bool makeHotVersion(llvm::Module& part, const TieredFunction& function, HotVersion version,
                    std::vector<bool>& entriesMade);

}  // namespace quarix
