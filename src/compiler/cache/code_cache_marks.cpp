/*
 * Keeps notes about a module in its own named metadata, where any later stage that holds the
 * module can read them. A flag is a node whose mere presence is the answer; a text is a single
 * string that markText writes and markedText reads back. The identity and derived marks must be in
 * place before CodeCache::keyOf runs, because it chooses its input by them.
 */
#include "compiler/cache/code_cache_marks.h"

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
constexpr const char* kProgramKeyNode = "quarix.program_key";
constexpr const char* kIdentityNode = "quarix.part_identity";
constexpr const char* kPlaceholderNode = "quarix.placeholder";

void markText(llvm::Module& module, const char* node, llvm::StringRef text) {
  llvm::LLVMContext& context = module.getContext();
  llvm::NamedMDNode* named = module.getOrInsertNamedMetadata(node);
  // A second marking replaces the first; markedText returns null for a node with more than one
  // operand.
  named->clearOperands();
  named->addOperand(llvm::MDNode::get(context, {llvm::MDString::get(context, text)}));
}

// The string returned belongs to the LLVM context, not to the caller.
const llvm::MDString* markedText(const llvm::Module& module, const char* node) {
  const llvm::NamedMDNode* named = module.getNamedMetadata(node);
  if (named == nullptr || named->getNumOperands() != 1 || named->getOperand(0)->getNumOperands() != 1) return nullptr;
  return llvm::dyn_cast<llvm::MDString>(named->getOperand(0)->getOperand(0));
}

}  // namespace

void markProgramKey(llvm::Module& module, llvm::StringRef keyText) { markText(module, kProgramKeyNode, keyText); }
const llvm::MDString* programKeyMark(const llvm::Module& module) { return markedText(module, kProgramKeyNode); }
void markPartIdentity(llvm::Module& part, llvm::StringRef identity) { markText(part, kIdentityNode, identity); }
const llvm::MDString* partIdentity(const llvm::Module& part) { return markedText(part, kIdentityNode); }

// The node stays empty, and marking twice changes nothing.
void markUncached(llvm::Module& module) { module.getOrInsertNamedMetadata(kUncachedNode); }

bool isUncached(const llvm::Module& module) { return module.getNamedMetadata(kUncachedNode) != nullptr; }

void markPlaceholder(llvm::Module& part) { part.getOrInsertNamedMetadata(kPlaceholderNode); }
bool isPlaceholder(const llvm::Module& part) { return part.getNamedMetadata(kPlaceholderNode) != nullptr; }

void markDerivedFrom(llvm::Module& part, llvm::StringRef origin, llvm::StringRef rule) {
  llvm::BLAKE3 hash;
  hash.update(rule);
  hash.update(llvm::StringRef("", 1));
  hash.update(origin);
  const auto digest = hash.final<32>();
  // The digest is stored as 32 raw bytes, not as hex, and may contain zeros, so its length is
  // passed explicitly.
  markText(part, kDerivedNode, llvm::StringRef(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

const llvm::MDString* derivedFrom(const llvm::Module& part) { return markedText(part, kDerivedNode); }

void dumpPartIfAsked(const llvm::Module& part) {
  // The environment is read once, on the first call; setting the variable later has no effect.
  static const char* path = std::getenv(kPartDumpVariable);
  if (path == nullptr || *path == '\0' || isUncached(part) || isPlaceholder(part)) return;
  static std::mutex busy;
  // Held until the text is written, so parts dumped by several threads of this process do not mix.
  std::lock_guard hold(busy);
  std::error_code error;
  llvm::raw_fd_ostream out(path, error, llvm::sys::fs::OF_Append);
  if (error) return;
  part.print(out, nullptr);
}

}  // namespace quarix
