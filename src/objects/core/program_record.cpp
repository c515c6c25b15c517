/*
 * Builds a layer's program record in two steps. newProgramRecord allocates it with a complete
 * header and null members; fillProgramRecord later stores the paths and the argument list, and can
 * be given a null record without harm.
 */
#include "objects/core/program_record.h"

#include "script/type_code.h"
#include "objects/core/map_support.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/paths.h"

namespace quarix {

void programInit(ProgramRecord* program) {
  if (!program) return;
  program->exe = nullptr;
  program->workingDirectory = nullptr;
  program->args = nullptr;
  program->manifest = nullptr;
}

void programDestroy(ProgramRecord*) {}

ProgramRecord* newProgramRecord(void* layer) {
  auto* program = static_cast<ProgramRecord*>(gcMallocUncollectable(sizeof(ProgramRecord)));
  if (!program) {
    logPrintf(kLogError, "PROGRAM: out of memory");
    return nullptr;
  }
  // The header is set here because programInit touches only the members after it.
  program->header.nameRef = -1;
  program->header.layer = layer;
  program->header.type = kClassProgram;
  programInit(program);
  return program;
}

void fillProgramRecord(ProgramRecord* program, const std::vector<std::u16string>& arguments,
                       const std::u16string& workingDirectory) {
  if (!program) return;
  // front() is undefined on an empty vector, so without arguments exe stays null. Otherwise the
  // first argument is used twice: with forward slashes here, and unchanged as the first item of
  // args.
  program->exe = arguments.empty() ? nullptr : scriptStringFromWide(toForwardSlashes(arguments.front()));
  program->workingDirectory = scriptStringFromWide(toForwardSlashes(workingDirectory));
  std::vector<ScriptString*> items;
  items.reserve(arguments.size());
  for (const std::u16string& argument : arguments) items.push_back(scriptStringFromWide(argument));
  program->args = stringList(items);
  program->manifest = nullptr;
}

}  // namespace quarix
