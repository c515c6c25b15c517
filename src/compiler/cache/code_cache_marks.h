#pragma once
// What the JIT's compiled-code cache reads off a module before anything else.

#include <llvm/IR/Module.h>

namespace quarix {

// Keeps the module's machine code out of the cache: its code holds this
// process's addresses (the call stubs of the invoke paths), and it runs once.
void markUncached(llvm::Module& module);
bool isUncached(const llvm::Module& module);

// Marks a part whose code is made from an earlier version of it by a fixed
// rule (the cheap tier of a part, made from the part with the tier's
// threshold): `origin` is that version's bitcode, `rule` names the rule and
// what else it reads. The cache then keys the part by a digest of `origin` and need
// not write the part's own bitcode; the key still changes whenever the code
// would. The digest, or null when the part is not marked.
void markDerivedFrom(llvm::Module& part, llvm::StringRef origin, llvm::StringRef rule);
const llvm::MDString* derivedFrom(const llvm::Module& part);

// A unit made from a program the cache keeps whole (see program_cache_entry.h)
// carries that program's key; each part of it is then marked with its
// identity (the program's key, the unit, the tier and the sorted names the
// part defines), and the cache keys the part by that instead of writing its
// bitcode: the same program splits into the same parts.
void markProgramKey(llvm::Module& module, llvm::StringRef keyText);
const llvm::MDString* programKeyMark(const llvm::Module& module);
void markPartIdentity(llvm::Module& part, llvm::StringRef identity);
const llvm::MDString* partIdentity(const llvm::Module& part);

// Marks a module that stands for a part whose machine code the cache holds:
// it carries the part's identity and no code (see part_manifest.h).
void markPlaceholder(llvm::Module& part);
bool isPlaceholder(const llvm::Module& part);

// Test hook: when the variable QUARIX_PART_DUMP names a file, the text of
// each part the JIT compiles (unless marked uncached or a placeholder) is appended to it
// before optimisation: what the cache's key is made from, or (for a part
// marked with markDerivedFrom) made by a fixed rule from what it is. Two
// processes compiling one program must write the same text.
void dumpPartIfAsked(const llvm::Module& part);

}  // namespace quarix
