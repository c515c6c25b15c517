#pragma once
// A part that cannot be made machine code: the log names it and why, the
// session hears of the error, and whoever waits for its symbols is told.

#include <string>

#include <llvm/ExecutionEngine/Orc/Core.h>

namespace quarix {

void failPart(llvm::orc::MaterializationResponsibility& responsibility, const std::string& message);

}  // namespace quarix
