/*
 * Applies process-wide compiler settings before anything is compiled: LLVM's options and the JIT's
 * cache folder.
 */
#include "host/llvm_options.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include <llvm/Support/CommandLine.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/cache/code_cache_store.h"
#include "compiler/jit/jit.h"
#include "support/log.h"

namespace quarix {

void applyLlvmOptions(const std::vector<std::string>& arguments, bool fastInstructionSelection) {
  Jit::setFastInstructionSelection(fastInstructionSelection);
  // The JIT applies "-fast-isel" itself, part by part (see PartCompiler):
  // LLVM's own option would force fast selection on every part.
  std::vector<const char*> words;
  for (const std::string& argument : arguments) {
    // The first word is kept whatever it says, since LLVM's parser takes it as the program's name.
    // For example, "app -fast-isel -x" becomes "app -x".
    if (argument != "-fast-isel" || words.empty()) words.push_back(argument.c_str());
  }
  // One word is just the name, leaving nothing to parse.
  if (words.size() <= 1) return;
  std::string problems;
  llvm::raw_string_ostream problemStream(problems);
  // Given a stream for errors, LLVM returns false instead of ending the process.
  if (!llvm::cl::ParseCommandLineOptions(static_cast<int>(words.size()), words.data(),
                                         "quarix2 llvm modular optimizer\n", &problemStream)) {
    logPrintf(kLogWarning, "LLVM refused its options: %s", problemStream.str().c_str());
  }
}

void applyCodeCacheSetting() {
  const char* setting = std::getenv("QUARIX_CODE_CACHE");
  // Unset, empty or other values leave the cache on; "OFF" and "No" also turn it off.
  if (setting != nullptr && (strcasecmp(setting, "off") == 0 || strcasecmp(setting, "no") == 0 ||
                             std::strcmp(setting, "0") == 0)) {
    return;
  }
  Jit::setCodeCacheFolder(defaultCodeCacheFolder());
}

}  // namespace quarix
