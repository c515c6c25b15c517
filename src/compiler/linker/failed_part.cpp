/*
 * Logs the message, hands it to the session as an error, then fails the responsibility, so lookups
 * waiting on its symbols fail.
 */
#include "compiler/linker/failed_part.h"

#include "support/log.h"

namespace quarix {

void failPart(llvm::orc::MaterializationResponsibility& responsibility, const std::string& message) {
  logPrintf(kLogError, "JIT: %s", message.c_str());
  responsibility.getExecutionSession().reportError(
      llvm::createStringError(llvm::inconvertibleErrorCode(), "%s", message.c_str()));
  responsibility.failMaterialization();
}

}  // namespace quarix
