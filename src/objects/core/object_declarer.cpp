// The Declarers of class "object", of the object-tree globals and of the
// collector natives.

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "objects/core/object_natives.h"
#include "objects/core/rt_gc.h"
#include "objects/core/object_declarer.h"

namespace quarix {

namespace {

// The constructors of these objects do the registering during static initialisation, so this
// object file has to be linked in even if nothing else refers to it.
const DeclarerRegistrar objectRegistrar("object", declareObjectClass);
const DeclarerRegistrar treeRegistrar("globals:object_tree", declareObjectFunctions);
const DeclarerRegistrar collectorRegistrar("globals:collector", declareGcRuntime);

}  // namespace

// Runs more than once for the same Declarations, since declareObjectFunctions calls it too; the
// cache then returns the finished descriptor instead of declaring the members twice. A null result
// is not cached, so a later call tries again.
TypeDescriptor* declareObjectClass(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* object = types.typeDescriptor(kClassObject);
  if (object == nullptr) return nullptr;
  // These describe the header fields that initObjectHeader fills and must agree with
  // ObjectHeaderLayout. The capitals matter: properties() lists only names starting with a
  // lower-case letter, so NAMEREF and LAYER stay out of it.
  types.declareProperty(object, "NAMEREF", kTypeInt32, nullptr, nullptr);
  types.declareProperty(object, "LAYER", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(object, "type", kTypeInt32, nullptr, nullptr);
  types.declareConstructor(object, nativeAddress(&initObjectHeader));
  types.declareDestructor(object, nativeAddress(&objectDestructor));

  // The natives pass records as void*, which does not tell the script class; params(self) and
  // returns(self) supply it where a record is an argument or a result.
  const TypeCode self = types.pointerTypeOf(object);
  const TypeCode objectMap = types.mapTypeOf(self);
  const TypeCode varMap = types.mapTypeOf(kTypeVar);
  NativeBinder bind(types, object);
  bind.method<&objectNameof>("nameof");
  bind.method<&objectTypeof>("typeof");
  // Two overloads under one script name, one taking a script string and the other a C string.
  bind.method<&objectRename>("rename");
  bind.method<&objectRenameCstr>("rename");
  bind.method<&objectSetType>("set_ty");
  bind.method<&objectDelete>("delete");
  bind.method<&objectAttach>("Attach", params(self));
  bind.method<&objectAdd>("add", params(self));
  bind.method<&objectSetParent>("set_parent", params(self));
  // With an argument, "remove" takes that child away from the receiver; without one, it removes
  // the receiver itself.
  bind.method<&objectRemoveChild>("remove", params(self));
  bind.method<&objectRemove>("remove");
  bind.method<&objectParent>("parent", returns(self));
  bind.method<&objectChildFirst>("child_first", returns(self));
  bind.method<&objectChildLast>("child_last", returns(self));
  bind.method<&objectSiblingFirst>("sibling_first", returns(self));
  bind.method<&objectSiblingLast>("sibling_last", returns(self));
  bind.method<&objectSiblingNext>("sibling_next", returns(self));
  bind.method<&objectSiblingPrevious>("sibling_previous", returns(self));
  bind.method<&objectBringForward>("bring_forward");
  bind.method<&objectSendBackward>("send_backward");
  bind.method<&objectBringToFront>("bring_to_front");
  bind.method<&objectSendToBack>("send_to_back");
  bind.method<&objectGrabFocus>("grab_focus");
  bind.method<&objectChildren>("children", returns(objectMap));
  bind.method<&objectChildrenIfNameof>("children_if_nameof", returns(objectMap));
  bind.method<&objectChildrenIfTypeof>("children_if_typeof", returns(objectMap));
  bind.method<&objectSiblings>("siblings", returns(objectMap));
  bind.method<&objectSiblingsIfNameof>("siblings_if_nameof", returns(objectMap));
  bind.method<&objectSiblingsIfTypeof>("siblings_if_typeof", returns(objectMap));
  // Unlike the object lists above, this map holds var boxes and is keyed by property name.
  bind.method<&objectProperties>("properties", returns(varMap));
  return cache.keep(types, object);
}

// Fetches the class through its declarer, so the pointer type can be made whichever of the two
// runs first. The null result does not signal an error: no class is made here, and success returns
// null as well.
TypeDescriptor* declareObjectFunctions(Declarations& types) {
  TypeDescriptor* object = declareObjectClass(types);
  if (object == nullptr) return nullptr;
  const TypeCode self = types.pointerTypeOf(object);
  const TypeCode objectMap = types.mapTypeOf(self);
  NativeBinder bind(types);
  bind.global<&grabFocusGlobal>("grab_focus");
  bind.global<&focusGlobal>("focus", returns(self));
  // Both script names lead to the same native.
  bind.global<&clearFocusGlobal>("clear_focus");
  bind.global<&clearFocusGlobal>("lose_focus");
  // vec2 operands travel as a pointer to the value.
  bind.global<&hitPoint>("hit", returns(objectMap), params(kTypeVec2));
  bind.global<&hitXY>("hit", returns(objectMap));
  return nullptr;
}

TypeDescriptor* declareGcRuntime(Declarations& types) {
  // "gcroot", "gcmalloc" and "gcfree" are bound by the compiler's built-in
  // declarations (addCollectorNatives); the rest are plain globals.
  NativeBinder bind(types);
  bind.global<&gcCollectNative>("gc_collect");
  bind.global<&gcCollectALittleNative>("gc_collect_a_little");
  bind.global<&gcEnableNative>("gc_enable");
  bind.global<&gcDisableNative>("gc_disable");
  bind.global<&gcBytesNative>("gc_bytes");
  bind.global<&privateBytesNative>("private_bytes");
  return nullptr;
}

// Assigns just these four entries and leaves the others in the struct alone. Call it before the
// compiler binds its built-in declarations, which take the addresses from here.
void addCollectorNatives(BuiltinNatives& natives) {
  natives.gcroot = nativeAddress(&gcRootNative);
  natives.gcmalloc = nativeAddress(&gcMallocNative);
  natives.gcmallocRecord = nativeAddress(&gcMallocRecordNative);
  natives.gcfree = nativeAddress(&gcFreeNative);
}

}  // namespace quarix
