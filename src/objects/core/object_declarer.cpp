// The Declarers of class "object", of the object-tree globals and of the
// collector natives.

#include "compiler/types/declarer_registry.h"
#include "compiler/types/types.h"
#include "objects/core/declarer_shorthand.h"
#include "objects/core/object_natives.h"
#include "objects/core/rt_gc.h"
#include "objects/core/object_declarer.h"

namespace quarix {

namespace {

using namespace declarer_shorthand;


const DeclarerRegistrar objectRegistrar("object", declareObjectClass);
const DeclarerRegistrar treeRegistrar("globals:object_tree", declareObjectFunctions);
const DeclarerRegistrar collectorRegistrar("globals:collector", declareGcRuntime);

}  // namespace

TypeDescriptor* declareObjectClass(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* object = types.typeDescriptor(kClassObject);
  if (object == nullptr) return nullptr;
  types.declareProperty(object, "NAMEREF", kTypeInt32, nullptr, nullptr);
  types.declareProperty(object, "LAYER", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(object, "type", kTypeInt32, nullptr, nullptr);
  types.declareConstructor(object, at(&initObjectHeader));
  types.declareDestructor(object, at(&objectDestructor));

  const TypeCode self = types.pointerTypeOf(object);
  const TypeCode objectMap = types.mapTypeOf(self);
  const TypeCode varMap = types.mapTypeOf(kTypeVar);
  const auto method = [&](void* native, const char* name, TypeCode result, std::initializer_list<TypeCode> codes) {
    types.declareMethod(object, native, name, result, codes);
  };
  method(at(&objectNameof), "nameof", kTypeString, {self, kEnd});
  method(at(&objectTypeof), "typeof", kTypeString, {self, kEnd});
  method(at(&objectRename), "rename", kTypeVoid, {self, kTypeString, kEnd});
  method(at(&objectRenameCstr), "rename", kTypeVoid, {self, kTypeCstr, kEnd});
  method(at(&objectSetType), "set_ty", kTypeVoid, {self, kTypeInt32, kEnd});
  method(at(&objectDelete), "delete", kTypeVoid, {self, kEnd});
  method(at(&objectAttach), "Attach", kTypeVoid, {self, self, kEnd});
  method(at(&objectAdd), "add", kTypeVoid, {self, self, kEnd});
  method(at(&objectSetParent), "set_parent", kTypeVoid, {self, self, kEnd});
  method(at(&objectRemoveChild), "remove", kTypeVoid, {self, self, kEnd});
  method(at(&objectRemove), "remove", kTypeVoid, {self, kEnd});
  method(at(&objectParent), "parent", self, {self, kEnd});
  method(at(&objectChildFirst), "child_first", self, {self, kEnd});
  method(at(&objectChildLast), "child_last", self, {self, kEnd});
  method(at(&objectSiblingFirst), "sibling_first", self, {self, kEnd});
  method(at(&objectSiblingLast), "sibling_last", self, {self, kEnd});
  method(at(&objectSiblingNext), "sibling_next", self, {self, kEnd});
  method(at(&objectSiblingPrevious), "sibling_previous", self, {self, kEnd});
  method(at(&objectBringForward), "bring_forward", kTypeVoid, {self, kEnd});
  method(at(&objectSendBackward), "send_backward", kTypeVoid, {self, kEnd});
  method(at(&objectBringToFront), "bring_to_front", kTypeVoid, {self, kEnd});
  method(at(&objectSendToBack), "send_to_back", kTypeVoid, {self, kEnd});
  method(at(&objectGrabFocus), "grab_focus", kTypeVoid, {self, kEnd});
  method(at(&objectChildren), "children", objectMap, {self, kEnd});
  method(at(&objectChildrenIfNameof), "children_if_nameof", objectMap, {self, kTypeString, kEnd});
  method(at(&objectChildrenIfTypeof), "children_if_typeof", objectMap, {self, kTypeString, kEnd});
  method(at(&objectSiblings), "siblings", objectMap, {self, kEnd});
  method(at(&objectSiblingsIfNameof), "siblings_if_nameof", objectMap, {self, kTypeString, kEnd});
  method(at(&objectSiblingsIfTypeof), "siblings_if_typeof", objectMap, {self, kTypeString, kEnd});
  method(at(&objectProperties), "properties", varMap, {self, kEnd});
  return cache.keep(types, object);
}

TypeDescriptor* declareObjectFunctions(Types& types) {
  TypeDescriptor* object = declareObjectClass(types);
  if (object == nullptr) return nullptr;
  const TypeCode self = types.pointerTypeOf(object);
  const TypeCode objectMap = types.mapTypeOf(self);
  types.declareNative(at(&grabFocusGlobal), "grab_focus", kTypeVoid, {kEnd});
  types.declareNative(at(&focusGlobal), "focus", self, {kEnd});
  types.declareNative(at(&clearFocusGlobal), "clear_focus", kTypeVoid, {kEnd});
  types.declareNative(at(&clearFocusGlobal), "lose_focus", kTypeVoid, {kEnd});
  types.declareNative(at(&hitPoint), "hit", objectMap, {kTypeVec2, kEnd});
  types.declareNative(at(&hitXY), "hit", objectMap, {kTypeReal32, kTypeReal32, kEnd});
  return nullptr;
}

TypeDescriptor* declareGcRuntime(Types& types) {
  // "gcroot", "gcmalloc" and "gcfree" are bound by the compiler's built-in
  // declarations (addCollectorNatives); the rest are plain globals.
  types.declareNative(at(&gcCollectNative), "gc_collect", kTypeVoid, {kEnd});
  types.declareNative(at(&gcCollectALittleNative), "gc_collect_a_little", kTypeVoid, {kEnd});
  types.declareNative(at(&gcEnableNative), "gc_enable", kTypeVoid, {kEnd});
  types.declareNative(at(&gcDisableNative), "gc_disable", kTypeVoid, {kEnd});
  types.declareNative(at(&gcBytesNative), "gc_bytes", kTypeInt64, {kEnd});
  types.declareNative(at(&privateBytesNative), "private_bytes", kTypeInt64, {kEnd});
  return nullptr;
}

void addCollectorNatives(BuiltinNatives& natives) {
  natives.gcroot = at(&gcRootNative);
  natives.gcmalloc = at(&gcMallocNative);
  natives.gcmallocRecord = at(&gcMallocRecordNative);
  natives.gcfree = at(&gcFreeNative);
}

}  // namespace quarix
