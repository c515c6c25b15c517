#include "compiler/types/code_cache_marks.h"

#include <cstdlib>
#include <mutex>

#include <llvm/Support/FileSystem.h>
#include <llvm/Support/raw_ostream.h>

namespace quarix {
namespace {

constexpr const char* kUncachedNode = "quarix.uncached";
constexpr const char* kPartDumpVariable = "QUARIX_PART_DUMP";

}  // namespace

void markUncached(llvm::Module& module) { module.getOrInsertNamedMetadata(kUncachedNode); }

bool isUncached(const llvm::Module& module) { return module.getNamedMetadata(kUncachedNode) != nullptr; }

void dumpPartIfAsked(const llvm::Module& part) {
  static const char* path = std::getenv(kPartDumpVariable);
  if (path == nullptr || *path == '\0' || isUncached(part)) return;
  static std::mutex busy;
  std::lock_guard hold(busy);
  std::error_code error;
  llvm::raw_fd_ostream out(path, error, llvm::sys::fs::OF_Append);
  if (error) return;
  part.print(out, nullptr);
}

}  // namespace quarix
