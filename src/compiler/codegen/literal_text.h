#pragma once
// The text of a cstr literal's constant byte array: its bytes up to the
// first zero, as a C string reads them. An array from a loaded program may
// hold zeros anywhere, or none at its end, so it is read with its length
// and never taken for a C string whole.

#include <llvm/ADT/StringRef.h>
#include <llvm/IR/Constants.h>

namespace quarix {

// The array must hold 8-bit elements (isString()).
inline llvm::StringRef literalText(const llvm::ConstantDataSequential& bytes) {
  const llvm::StringRef all = bytes.getAsString();
  return all.substr(0, all.find('\0'));
}

}  // namespace quarix
