#pragma once
// Hands the options that follow from the command line to LLVM's own option
// parser and chooses the JIT's instruction selection ("-fast-isel" is the
// JIT's to apply, so LLVM's parser does not get it).

#include <string>
#include <vector>

namespace quarix {

// Call once, before the first compilation. Unknown options are logged.
void applyLlvmOptions(const std::vector<std::string>& arguments, bool fastInstructionSelection);

// Gives the JIT its compiled-code cache folder, unless the environment
// variable QUARIX_CODE_CACHE is "off" (or "0" or "no"). Call before the
// first compilation.
void applyCodeCacheSetting();

}  // namespace quarix
