#pragma once
// The names of one function compiled in tiers (see tiers/tiered_functions.h):
// the record a part's manifest stores, so that a later start can hand the
// recompiler the same functions without tiering the part again.

#include <string>
#include <vector>

namespace quarix {

struct TieredFunction {
  std::string name;                  // what callers call: the stub
  std::string slot;                  // the stub's pointer to the version it runs
  std::vector<unsigned> entryHeads;  // block positions of the loop heads with an entry
  std::vector<std::string> entrySlots;  // per head: the pointer to the optimised entry, null until made
};

}  // namespace quarix
