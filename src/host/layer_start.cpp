// Starting a loaded program: hand its module to the JIT, fill PROGRAM, run
// "on_init", then "main".
#include "host/guarded_call.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/record_members.h"
#include "objects/core/map_support.h"
#include "support/log.h"
#include "script/script_string.h"

namespace quarix {
namespace {

void storeString(void* slot, const std::u16string& text) {
  if (slot != nullptr) *static_cast<ScriptString**>(slot) = scriptStringFromWide(text);
}

}  // namespace

void Layer::fillProgramRecord() {
  const QuarixContext& context = quarixContext();
  storeString(memberAddress(*this, programRecord_, kClassProgram, "exe"), context.programPath);
  storeString(memberAddress(*this, programRecord_, kClassProgram, "working_directory"), context.workingDirectory);
  auto** args = static_cast<MapHandle**>(memberAddress(*this, programRecord_, kClassProgram, "args"));
  if (args == nullptr) return;
  for (size_t i = 0; i < context.arguments.size(); ++i) {
    void* cell = i32IndexCreate(args, kTypeString, static_cast<int32_t>(i));
    if (cell != nullptr) *static_cast<ScriptString**>(cell) = scriptStringFromWide(context.arguments[i]);
  }
}

int Layer::startProgram(bool windowed) {
  programTracker_ = submitModuleKeepingOriginal();
  if (!programTracker_) {
    logPrintf(kLogError, "%s", "the compiled program could not be made machine code.");
    return -1;
  }
  void* main = lookupSymbol("main__i__v");
  if (main == nullptr) {
    logPrintf(kLogError, "%s", "the program has no entry function 'main__i__v'.");
    return -1;
  }
  makeRunning();
  fillProgramRecord();
  runEntryGuarded(lookupSymbol("on_init__v__v"), "on_init__v__v");
  (void)windowed;  // no window system yet: windowed starts are refused before the load
  runEntryGuarded(main, "main__i__v");
  scriptEntry_.reset();
  return 0;
}

}  // namespace quarix
