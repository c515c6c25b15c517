// The token-name table in the form the runtime's recognizer state takes.
#include "compiler/grammar/grammar_bridge.h"
#include "compiler/grammar/token_types.h"

#include <array>

namespace {

// Built once from kTokenNames; the runtime only reads it.
const std::array<pANTLR3_UINT8, quarix::kTokenTypeCount> kRuntimeTokenNames = [] {
  std::array<pANTLR3_UINT8, quarix::kTokenTypeCount> names{};
  for (int type = 0; type < quarix::kTokenTypeCount; ++type) {
    names[type] = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(quarix::kTokenNames[type]));
  }
  return names;
}();

}  // namespace

extern "C" pANTLR3_UINT8* quarixTokenNameTable(void) {
  return const_cast<pANTLR3_UINT8*>(kRuntimeTokenNames.data());
}
