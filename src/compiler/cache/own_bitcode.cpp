/*
 * Writes the module first and its string table last, since writing the module collects the names
 * stored there.
 */
#include "compiler/cache/own_bitcode.h"

#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/raw_ostream.h>

namespace quarix {

void writeOwnBitcode(const llvm::Module& module, llvm::raw_ostream& out) {
  llvm::BitcodeWriter writer(out);
  writer.writeModule(module);
  writer.writeStrtab();
}

}  // namespace quarix
