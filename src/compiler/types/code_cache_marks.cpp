/*
 * Marks modules through named metadata, which belongs to the module itself, so no side table has
 * to be kept in step with it. One mark is an empty node whose presence alone counts; the other
 * holds a 32-byte digest as the single string operand of a single node. The dump appends a
 * module's text to a file and leaves out modules carrying the first mark.
 */
#include "compiler/types/code_cache_marks.h"

#include <cstdlib>
#include <mutex>

#include <llvm/IR/Metadata.h>
#include <llvm/Support/BLAKE3.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/raw_ostream.h>

namespace quarix {
namespace {

constexpr const char* kUncachedNode = "quarix.uncached";
constexpr const char* kDerivedNode = "quarix.derived_from";
constexpr const char* kPartDumpVariable = "QUARIX_PART_DUMP";

}  // namespace

void markUncached(llvm::Module& module) { module.getOrInsertNamedMetadata(kUncachedNode); }

bool isUncached(const llvm::Module& module) { return module.getNamedMetadata(kUncachedNode) != nullptr; }

void markDerivedFrom(llvm::Module& part, llvm::StringRef origin, llvm::StringRef rule) {
  llvm::BLAKE3 hash;
  hash.update(rule);
  // A byte goes between the two parts: without it, rule "ab" with origin "c" would hash like rule
  // "a" with origin "bc".
  hash.update(llvm::StringRef("", 1));
  hash.update(origin);
  const auto digest = hash.final<32>();
  llvm::LLVMContext& context = part.getContext();
  llvm::NamedMDNode* node = part.getOrInsertNamedMetadata(kDerivedNode);
  // Marking again replaces the old digest; the reader accepts exactly one operand, so a second one
  // would read as no mark.
  node->clearOperands();
  node->addOperand(llvm::MDNode::get(
      context, {llvm::MDString::get(context, llvm::StringRef(reinterpret_cast<const char*>(digest.data()), digest.size()))}));
}

const llvm::MDString* derivedFrom(const llvm::Module& part) {
  const llvm::NamedMDNode* node = part.getNamedMetadata(kDerivedNode);
  if (node == nullptr || node->getNumOperands() != 1 || node->getOperand(0)->getNumOperands() != 1) return nullptr;
  return llvm::dyn_cast<llvm::MDString>(node->getOperand(0)->getOperand(0));
}

void dumpPartIfAsked(const llvm::Module& part) {
  // Read once per process: later changes to the environment have no effect.
  static const char* path = std::getenv(kPartDumpVariable);
  if (path == nullptr || *path == '\0' || isUncached(part)) return;
  static std::mutex busy;
  // Held until the stream is closed, so parts dumped by two threads do not interleave.
  std::lock_guard hold(busy);
  std::error_code error;
  llvm::raw_fd_ostream out(path, error, llvm::sys::fs::OF_Append);
  if (error) return;
  part.print(out, nullptr);
}

}  // namespace quarix
