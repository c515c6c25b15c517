// Starting a loaded program: hand its module to the JIT, fill PROGRAM, run
// "on_init", then "main".
#include <exception>

#include <llvm/IR/Constants.h>
#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include "compiler/types/jit.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "objects/map_support.h"
#include "support/log.h"
#include "support/script_string.h"

namespace quarix {
namespace {

using EntryFunction = void (*)();

// Compiled code runs under a guard: a C++ exception never leaves it.
void runGuarded(void* address, const char* name) {
  if (address == nullptr) return;
  try {
    reinterpret_cast<EntryFunction>(address)();
  } catch (const std::exception&) {
    logPrintf(kLogError, "Runtime exception caught while executing '%s'", name);
  } catch (...) {
    logPrintf(kLogError, "Runtime exception caught while executing '%s'", name);
  }
}

// The address of a named member of a record of the given class; null when
// the class has no such member or is not laid out.
void* memberAddress(Types& types, void* record, TypeCode owner, const std::string& name) {
  TypeDescriptor* descriptor = types.typeDescriptor(owner);
  auto* structType = descriptor ? llvm::dyn_cast_or_null<llvm::StructType>(descriptor->llvmType) : nullptr;
  if (record == nullptr || structType == nullptr || structType->isOpaque()) return nullptr;
  for (MemberRecord* member : descriptor->members) {
    if (member->name != name || member->indexPath.empty()) continue;
    llvm::Type* i32 = llvm::Type::getInt32Ty(types.context());
    std::vector<llvm::Value*> indices{llvm::ConstantInt::get(i32, 0)};
    for (int32_t index : member->indexPath) indices.push_back(llvm::ConstantInt::get(i32, index));
    uint64_t offset = Jit::instance().dataLayout().getIndexedOffsetInType(structType, indices);
    return static_cast<char*>(record) + offset;
  }
  return nullptr;
}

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
  programTracker_ = submitModule();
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
  runGuarded(lookupSymbol("on_init__v__v"), "on_init__v__v");
  (void)windowed;  // no window system yet: windowed starts are refused before the load
  runGuarded(main, "main__i__v");
  scriptEntry_.reset();
  return 0;
}

}  // namespace quarix
