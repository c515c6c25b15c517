// Declares the process class: its members in record order and its methods.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "objects/process/process_object.h"

namespace quarix {
namespace {

struct ProcessMember {
  const char* name;
  TypeCode code;
};

// The order follows the fields after the header in ProcessRecord, and each code matches its
// field's C++ type. A change to the record needs the same change here.
constexpr ProcessMember kMembers[] = {
    {"state", kTypeInt32},
    {"pid", kTypeInt32},
    {"THREAD_HANDLE", kTypeUntypedPointer},
    {"PROCESS_HANDLE", kTypeUntypedPointer},
    {"PROCESS_HWND", kTypeInt32},
    {"HOOK", kTypeUntypedPointer},
    {"start_minimized", kTypeBool},
};

TypeDescriptor* declareProcess(Declarations& types) {
  static DeclarerCache cache;
  // A descriptor already made for these declarations is returned as it is, so the class and its
  // members are not declared twice.
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* process = types.declareClass("process", types.typeDescriptor(kClassObject));
  for (const ProcessMember& member : kMembers) types.declareProperty(process, member.name, member.code, nullptr, nullptr);
  NativeBinder bind(types, process);
  bind.constructor<&processInit>();
  bind.destructor<&processDestroy>();
  // Both overloads share one script name and differ in their parameters: the second also takes a
  // directory. Each ends in openProcess.
  bind.method<&processOpen>("open");
  bind.method<&processOpenIn>("open");
  bind.method<&processClose>("close");
  bind.method<&processMinimize>("minimize");
  bind.method<&processRestore>("restore");
  bind.method<&processMaximize>("maximize");
  bind.method<&processKeyPress>("key_press");
  return cache.keep(types, process);
}

// Constructed during static initialisation, which is how declareProcess gets registered without a
// call in this unit.
const DeclarerRegistrar processRegistrar("process", declareProcess);

}  // namespace
}  // namespace quarix
