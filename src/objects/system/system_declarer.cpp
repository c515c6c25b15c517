// The Declarers of TIMER and its two subclasses, SYSTEM with its embedded
// STATE and TUNING records, PROGRAM, SERVICEMANAGER, and the tween
// globals. The messaging globals are in the runtime table.

#include "compiler/types/declarer_registry.h"
#include "compiler/types/types.h"
#include "objects/core/declarer_shorthand.h"
#include "objects/system/system_declarer.h"
#include "objects/messaging/messaging.h"
#include "objects/core/program_record.h"
#include "objects/system/system_natives.h"
#include "objects/system/system_record.h"
#include "objects/time/timer.h"
#include "objects/time/tween.h"

namespace quarix {

namespace {

using namespace declarer_shorthand;


const DeclarerRegistrar timerRegistrar("TIMER", declareTimer);
const DeclarerRegistrar oneShotRegistrar("timer_oneshot", declareTimerOneShot);
const DeclarerRegistrar periodicRegistrar("timer_periodic", declareTimerPeriodic);
const DeclarerRegistrar stateRegistrar("STATE", declareState);
const DeclarerRegistrar tuningRegistrar("TUNING", declareTuning);
const DeclarerRegistrar systemRegistrar("SYSTEM", declareSystem);
const DeclarerRegistrar programRegistrar("PROGRAM", declareProgram);
const DeclarerRegistrar serviceManagerRegistrar("SERVICEMANAGER", declareServiceManager);
const DeclarerRegistrar tweenRegistrar("globals:tween", declareTweenGlobals);

TypeDescriptor* objectClass(Types& types) { return types.typeDescriptor(kClassObject); }

void declareMembers(Types& types, TypeDescriptor* owner, std::span<const RecordMember> members,
                    TypeDescriptor* (*embedded)(Types&, const char*)) {
  for (const RecordMember& member : members) {
    if (member.className) {
      types.declarePropertyOfType(owner, member.name, embedded(types, member.className), member.onSet, nullptr);
    } else {
      types.declareProperty(owner, member.name, member.code, member.onSet, nullptr);
    }
  }
}

// The locale_info class is its own unit's; should it not be known yet, it
// is declared here with its members, once.
TypeDescriptor* localeInfoClass(Types& types) {
  if (TypeDescriptor* known = types.findClass("locale_info")) return known;
  TypeDescriptor* info = types.declareClass("locale_info", objectClass(types));
  types.declareProperty(info, "LCID", kI32, nullptr, nullptr);
  types.declareProperty(info, "friendly_name", kS, nullptr, nullptr);
  types.declareProperty(info, "is_metric", kB, nullptr, nullptr);
  types.declareProperty(info, "GEOID", kI32, nullptr, nullptr);
  types.declareProperty(info, "latitude", kTypeReal32, nullptr, nullptr);
  types.declareProperty(info, "longitude", kTypeReal32, nullptr, nullptr);
  types.declareProperty(info, "iso2", kS, nullptr, nullptr);
  types.declareProperty(info, "iso3", kS, nullptr, nullptr);
  types.declareProperty(info, "location", kS, nullptr, nullptr);
  return info;
}

TypeDescriptor* embeddedClass(Types& types, const char* name) {
  const std::string_view className = name;
  if (className == "TUNING") return declareTuning(types);
  if (className == "STATE") return declareState(types);
  return localeInfoClass(types);
}

TypeDescriptor* timerSubclass(Types& types, const char* name, void* constructor) {
  TypeDescriptor* timer = declareTimer(types);
  if (!timer) return nullptr;
  TypeDescriptor* subclass = types.declareClass(name, timer);
  types.declareConstructor(subclass, constructor);
  types.declareDestructor(subclass, at(&timerDestroy));
  return subclass;
}

}  // namespace

TypeDescriptor* declareTimer(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* timer = types.declareClass("TIMER", objectClass(types));
  types.declareProperty(timer, "TIMER_TYPE", kI32, nullptr, nullptr);
  types.declareProperty(timer, "state", kI32, nullptr, nullptr);
  types.declareProperty(timer, "interval", kU32, at(&timerOnSetInterval), nullptr);
  types.declareProperty(timer, "trigger_time", kU32, nullptr, nullptr);
  types.declareConstant(timer, "stopped", kI32, kTimerStopped);
  types.declareConstant(timer, "started", kI32, kTimerStarted);
  types.declareConstructor(timer, at(&timerInit));
  types.declareDestructor(timer, at(&timerDestroy));
  const TypeCode self = types.pointerTypeOf(timer);
  types.declareMethod(timer, at(&timerStart), "start", kVoid, {self, kEnd});
  types.declareMethod(timer, at(&timerStop), "stop", kVoid, {self, kEnd});
  return cache.keep(types, timer);
}

TypeDescriptor* declareTimerOneShot(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  return cache.keep(types, timerSubclass(types, "timer_oneshot", at(&timerOneShotInit)));
}

TypeDescriptor* declareTimerPeriodic(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  return cache.keep(types, timerSubclass(types, "timer_periodic", at(&timerPeriodicInit)));
}

TypeDescriptor* declareState(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* state = types.declareClass("STATE", objectClass(types));
  declareMembers(types, state, stateMembers(), embeddedClass);
  types.declareConstructor(state, at(&initState));
  types.declareDestructor(state, at(&systemRecordDestroy));
  return cache.keep(types, state);
}

TypeDescriptor* declareTuning(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* tuning = types.declareClass("TUNING", objectClass(types));
  declareMembers(types, tuning, tuningMembers(), embeddedClass);
  types.declareConstructor(tuning, at(&initTuning));
  types.declareDestructor(tuning, at(&systemRecordDestroy));
  return cache.keep(types, tuning);
}

TypeDescriptor* declareSystem(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* system = types.typeDescriptor(kClassSystem);
  if (!system) return nullptr;
  declareMembers(types, system, systemMembers(), embeddedClass);
  for (const RecordField& field : systemFields()) {
    if (field.count == 1) {
      types.declareField(system, field.name, field.code, {field.path[0]});
    } else {
      types.declareField(system, field.name, field.code, {field.path[0], field.path[1]});
    }
  }
  types.declareDestructor(system, at(&systemRecordDestroy));
  const TypeCode self = types.pointerTypeOf(system);
  const TypeCode stringMap = types.mapTypeOf(kS);
  const auto method = [&](void* f, const char* name, TypeCode result, std::initializer_list<TypeCode> codes) {
    types.declareMethod(system, f, name, result, codes);
  };
  method(at(&systemTime), "time", kU32, {self, kEnd});
  method(at(&systemQuit), "quit", kVoid, {self, kEnd});
  method(at(&systemSuspendGsa), "suspend_gsa", kVoid, {self, kB, kEnd});
  method(at(&systemIsGsaRunning), "is_gsa_running", kB, {self, kEnd});
  method(at(&systemSetTouchMode), "set_touch_mode", kVoid, {self, kI32, kEnd});
  method(at(&systemSetTouchMode), "set_touch_reporting_mode", kVoid, {self, kI32, kEnd});
  method(at(&systemRestoreTouchMode), "restore_touch_mode", kVoid, {self, kEnd});
  method(at(&systemRestoreTouchMode), "restore_touch_reporting_mode", kVoid, {self, kEnd});
  method(at(&systemMacAddresses), "mac_addresses", stringMap, {self, kEnd});
  method(at(&systemDesktopDevices), "desktop_devices", stringMap, {self, kEnd});
  method(at(&systemFontFamilyExists), "font_family_exists", kB, {self, kS, kEnd});
  method(at(&systemDx10DefaultEffect), "dx10_default_effect", kS, {self, kEnd});
  method(at(&systemSetSuspendState), "set_suspend_state", kB, {self, kB, kB, kB, kEnd});
  method(at(&systemWindowToFront), "window_to_front", kVoid, {self, kEnd});
  method(at(&systemWindowToBack), "window_to_back", kVoid, {self, kEnd});
  method(at(&systemWindowToFrontmost), "window_to_frontmost", kVoid, {self, kEnd});
  method(at(&systemWindowMove), "window_move", kVoid, {self, kI32, kI32, kI32, kI32, kEnd});
  method(at(&systemSetGlassMargins), "set_glass_margins", kVoid, {self, kI32, kI32, kI32, kI32, kEnd});
  method(at(&systemDriveUnmount), "drive_unmount", kI32, {self, kS, kEnd});
  method(at(&systemAllDrives), "all_drives", stringMap, {self, kEnd});
  method(at(&systemRemovableDrives), "removable_drives", stringMap, {self, kEnd});
  method(at(&systemCdromDrives), "cdrom_drives", stringMap, {self, kEnd});
  return cache.keep(types, system);
}

TypeDescriptor* declareProgram(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* program = types.typeDescriptor(kClassProgram);
  if (!program) return nullptr;
  const TypeCode stringMap = types.mapTypeOf(kS);
  types.declareProperty(program, "exe", kS, nullptr, nullptr);
  types.declareProperty(program, "working_directory", kS, nullptr, nullptr);
  types.declareProperty(program, "args", stringMap, nullptr, nullptr);
  types.declareProperty(program, "manifest", stringMap, nullptr, nullptr);
  types.declareConstructor(program, at(&programInit));
  types.declareDestructor(program, at(&programDestroy));
  return cache.keep(types, program);
}

TypeDescriptor* declareServiceManager(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* manager = types.typeDescriptor(kClassServiceManager);
  if (!manager) return nullptr;
  // The shared reference: the manager and its count block.
  types.declareProperty(manager, "MANAGER", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(manager, "MANAGER_SHARE", kTypeUntypedPointer, nullptr, nullptr);
  types.declareConstructor(manager, at(&serviceManagerInit));
  types.declareDestructor(manager, at(&serviceManagerDestroy));
  const TypeCode self = types.pointerTypeOf(manager);
  const auto method = [&](void* f, const char* name, TypeCode result, std::initializer_list<TypeCode> codes) {
    types.declareMethod(manager, f, name, result, codes);
  };
  method(at(&serviceManagerDiscover), "discover", kVoid, {self, kEnd});
  method(at(&serviceManagerDiscoverWithin), "discover", kVoid, {self, kI32, kEnd});
  method(at(&serviceManagerInstanceCount), "instance_count", kU32, {self, kS, kEnd});
  method(at(&serviceManagerRegisterService), "register_service", kVoid, {self, kS, kEnd});
  method(at(&serviceManagerRegisterSingleton), "register_singleton", kVoid, {self, kS, kEnd});
  method(at(&serviceManagerRemoveSingleton), "remove_singleton", kVoid, {self, kEnd});
  method(at(&serviceManagerSend), "send", kB, {self, kS, kS, kEnd});
  return cache.keep(types, manager);
}

TypeDescriptor* declareTweenGlobals(Types& types) {
  types.declareNative(at(&ticks), "ticks", kU32, {kEnd});
  struct Overload {
    TypeCode type;
    void* native;
  };
  const Overload overloads[] = {
      {kTypeBool, at(&tweenInBool)},       {kTypeInt8, at(&tweenInInt8)},     {kTypeUint8, at(&tweenInUint8)},
      {kTypeInt16, at(&tweenInInt16)},     {kTypeUint16, at(&tweenInUint16)}, {kTypeInt32, at(&tweenInInt32)},
      {kTypeUint32, at(&tweenInUint32)},   {kTypeInt64, at(&tweenInInt64)},   {kTypeUint64, at(&tweenInUint64)},
      {kTypeReal32, at(&tweenInReal32)},   {kTypeReal64, at(&tweenInReal64)}, {kTypeAngle32, at(&tweenInAngle32)},
      {kTypeColor, at(&tweenInColor)},
  };
  for (const Overload& overload : overloads) {
    types.declareNative(overload.native, "in", kVoid,
                        {kI32, types.pointerTypeOfCode(overload.type), overload.type, kU32, kU32, kEnd});
  }
  return nullptr;
}


}  // namespace quarix
