#pragma once
// Bitcode this process writes only to read back or to hash (cache keys and
// entries, the compile workers' copies of a part): without the symbol table
// that only a linker reads. Building that table was over half the cost of
// writing a small part, and a warm start writes one to find its key.
namespace llvm {
class Module;
class raw_ostream;
}  // namespace llvm

namespace quarix {

void writeOwnBitcode(const llvm::Module& module, llvm::raw_ostream& out);

}  // namespace quarix
