// The Declarers of TIMER and its two subclasses, SYSTEM with its embedded
// STATE and TUNING records, PROGRAM, SERVICEMANAGER, and the tween
// globals. The messaging globals are in the runtime table.

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "objects/system/system_declarer.h"
#include "objects/system/locale_info.h"
#include "objects/messaging/messaging.h"
#include "objects/core/program_record.h"
#include "objects/system/system_natives.h"
#include "objects/system/system_record.h"
#include "objects/time/timer.h"
#include "objects/time/tween.h"

namespace quarix {

namespace {

// Each registrar pairs a name with the declarer to run for it. The rows need not follow the
// dependencies between classes: a declarer calls the ones it needs itself, and the caches keep a
// class from being declared twice. The tween entry stands for a set of globals and yields no
// class.
const DeclarerRegistrar timerRegistrar("TIMER", declareTimer);
const DeclarerRegistrar oneShotRegistrar("timer_oneshot", declareTimerOneShot);
const DeclarerRegistrar periodicRegistrar("timer_periodic", declareTimerPeriodic);
const DeclarerRegistrar stateRegistrar("STATE", declareState);
const DeclarerRegistrar tuningRegistrar("TUNING", declareTuning);
const DeclarerRegistrar systemRegistrar("SYSTEM", declareSystem);
const DeclarerRegistrar localeInfoRegistrar("locale_info", declareLocaleInfo);
const DeclarerRegistrar programRegistrar("PROGRAM", declareProgram);
const DeclarerRegistrar serviceManagerRegistrar("SERVICEMANAGER", declareServiceManager);
const DeclarerRegistrar tweenRegistrar("globals:tween", declareTweenGlobals);

// The base of the classes made here with declareClass, except the two timer subclasses, which
// derive from TIMER.
TypeDescriptor* objectClass(Declarations& types) { return types.typeDescriptor(kClassObject); }

// The default for declareMembers: no member gets a read callback. Only SYSTEM passes a function of
// its own instead.
void* noReadCallback(const RecordMember&) { return nullptr; }

// Declares one property for each row of a member table. A row with a className is an embedded
// record, whose type comes from the embedded function, which declares that class on demand; other
// rows carry a plain type code. The write callback comes from the row itself, the read callback
// from onGetOf.
void declareMembers(Declarations& types, TypeDescriptor* owner, std::span<const RecordMember> members,
                    TypeDescriptor* (*embedded)(Declarations&, const char*),
                    void* (*onGetOf)(const RecordMember&) = noReadCallback) {
  for (const RecordMember& member : members) {
    if (member.className) {
      types.declarePropertyOfType(owner, member.name, embedded(types, member.className), member.onSet,
                                  onGetOf(member));
    } else {
      types.declareProperty(owner, member.name, member.code, member.onSet, onGetOf(member));
    }
  }
}

// The work area is read from the window system when code first uses it.
void* systemOnGetOf(const RecordMember& member) {
  // The choice goes by the prefix of the name alone. A new member whose name starts with
  // "workarea_" gets the callback too, and a work area member renamed away from the prefix would
  // lose it.
  return std::string_view(member.name).starts_with("workarea_") ? NativeBinder::onGet<&systemOnGetWorkarea>() : nullptr;
}

// Finds the class for a className in a member table, declaring it if needed. Names other than
// TUNING and STATE resolve to locale_info, so another embedded class needs a branch of its own
// here. Classes must not embed each other in a circle: a declarer fills its cache only at its end,
// so the calls would not stop.
TypeDescriptor* embeddedClass(Declarations& types, const char* name) {
  const std::string_view className = name;
  if (className == "TUNING") return declareTuning(types);
  if (className == "STATE") return declareState(types);
  return declareLocaleInfo(types);
}

// The two subclasses differ only in name and constructor, and both end with the destructor of
// TIMER. The constructor is a template argument because the binder takes the native in that form.
template <auto Constructor>
TypeDescriptor* timerSubclass(Declarations& types, const char* name) {
  TypeDescriptor* timer = declareTimer(types);
  // A subclass cannot be declared without its base, so the null goes back to the caller.
  if (!timer) return nullptr;
  TypeDescriptor* subclass = types.declareClass(name, timer);
  NativeBinder bind(types, subclass);
  bind.constructor<Constructor>();
  bind.destructor<&timerDestroy>();
  return subclass;
}

}  // namespace

// Called by its own registrar and by both subclass declarers. Whichever comes first does the work,
// and the later ones get the descriptor from the cache. The other class declarers here follow the
// same pattern: ask the cache, declare, bind, keep.
TypeDescriptor* declareTimer(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* timer = types.declareClass("TIMER", objectClass(types));
  types.declareProperty(timer, "TIMER_TYPE", kTypeInt32, nullptr, nullptr);
  types.declareProperty(timer, "state", kTypeInt32, nullptr, nullptr);
  // The one timer property with a callback: a store to it also runs timerOnSetInterval. The other
  // three are declared without any native code behind them.
  types.declareProperty(timer, "interval", kTypeUint32, NativeBinder::onSet<&timerOnSetInterval>(), nullptr);
  types.declareProperty(timer, "trigger_time", kTypeUint32, nullptr, nullptr);
  // The script constants take their values from the native ones, so scripts and natives agree on
  // what the numbers mean.
  types.declareConstant(timer, "stopped", kTypeInt32, kTimerStopped);
  types.declareConstant(timer, "started", kTypeInt32, kTimerStarted);
  NativeBinder bind(types, timer);
  bind.constructor<&timerInit>();
  bind.destructor<&timerDestroy>();
  bind.method<&timerStart>("start");
  bind.method<&timerStop>("stop");
  return cache.keep(types, timer);
}

TypeDescriptor* declareTimerOneShot(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // timerSubclass declares TIMER first if no earlier call has, so the registrars of base and
  // subclass may run in either order.
  return cache.keep(types, timerSubclass<&timerOneShotInit>(types, "timer_oneshot"));
}

TypeDescriptor* declareTimerPeriodic(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  return cache.keep(types, timerSubclass<&timerPeriodicInit>(types, "timer_periodic"));
}

TypeDescriptor* declareState(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* state = types.declareClass("STATE", objectClass(types));
  // The properties come from the stateMembers table, so a new member is added there and not here.
  // STATE passes embeddedClass as well, which lets its rows hold embedded records.
  declareMembers(types, state, stateMembers(), embeddedClass);
  NativeBinder bind(types, state);
  bind.constructor<&initState>();
  // STATE, TUNING and SYSTEM share this destructor, so a change to systemRecordDestroy affects all
  // three kinds of record.
  bind.destructor<&systemRecordDestroy>();
  return cache.keep(types, state);
}

TypeDescriptor* declareTuning(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* tuning = types.declareClass("TUNING", objectClass(types));
  // Works as for STATE, with its own member table and constructor. SYSTEM can reach this declarer
  // through embeddedClass before the registrar does.
  declareMembers(types, tuning, tuningMembers(), embeddedClass);
  NativeBinder bind(types, tuning);
  bind.constructor<&initTuning>();
  bind.destructor<&systemRecordDestroy>();
  return cache.keep(types, tuning);
}

// The locale_info class, declared in its own slot and on demand when
// SYSTEM embeds it first; once either way.
TypeDescriptor* declareLocaleInfo(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* info = types.declareClass("locale_info", objectClass(types));
  // None of these properties has a callback, so a script that stores an LCID does not start a new
  // reading of the other values. That happens when the locale of SYSTEM is set: systemOnSetLocale
  // fills the LCID and then calls localeInfoReadLanguage.
  types.declareProperty(info, "LCID", kTypeInt32, nullptr, nullptr);
  types.declareProperty(info, "friendly_name", kTypeString, nullptr, nullptr);
  types.declareProperty(info, "is_metric", kTypeBool, nullptr, nullptr);
  types.declareProperty(info, "GEOID", kTypeInt32, nullptr, nullptr);
  types.declareProperty(info, "latitude", kTypeReal32, nullptr, nullptr);
  types.declareProperty(info, "longitude", kTypeReal32, nullptr, nullptr);
  types.declareProperty(info, "iso2", kTypeString, nullptr, nullptr);
  types.declareProperty(info, "iso3", kTypeString, nullptr, nullptr);
  types.declareProperty(info, "location", kTypeString, nullptr, nullptr);
  NativeBinder bind(types, info);
  bind.constructor<&initLocaleInfo>();
  bind.destructor<&localeInfoDestroy>();
  return cache.keep(types, info);
}

TypeDescriptor* declareSystem(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // SYSTEM is not made here: its descriptor is looked up by a fixed class code, and this function
  // adds the members, fields and methods to it. PROGRAM and SERVICEMANAGER are handled the same
  // way.
  TypeDescriptor* system = types.typeDescriptor(kClassSystem);
  // Returning before cache.keep leaves nothing in the cache, so a later call looks for the
  // descriptor again.
  if (!system) return nullptr;
  // Passing systemOnGetOf replaces the default without callbacks, so reading a work area member
  // can trigger the first reading.
  declareMembers(types, system, systemMembers(), embeddedClass, systemOnGetOf);
  for (const RecordField& field : systemFields()) {
    // A field is reached by a path of one or two steps. The other branch passes exactly two, so a
    // longer path would need a branch of its own.
    if (field.count == 1) {
      types.declareField(system, field.name, field.code, {field.path[0]});
    } else {
      types.declareField(system, field.name, field.code, {field.path[0], field.path[1]});
    }
  }
  NativeBinder bind(types, system);
  // Only a destructor is bound for SYSTEM here, whereas STATE and TUNING also bind a constructor.
  bind.destructor<&systemRecordDestroy>();
  // The natives return a bare MapHandle, which does not tell what the map holds. The
  // returns(stringMap) on the bindings below supplies the element type.
  const TypeCode stringMap = types.mapTypeOf(kTypeString);
  bind.method<&systemTime>("time");
  bind.method<&systemQuit>("quit");
  bind.method<&systemSuspendGsa>("suspend_gsa");
  bind.method<&systemIsGsaRunning>("is_gsa_running");
  bind.method<&systemSetTouchMode>("set_touch_mode");
  // Both script names lead to the same native, so they behave alike. The two restore names further
  // down share one native in the same way.
  bind.method<&systemSetTouchMode>("set_touch_reporting_mode");
  bind.method<&systemRestoreTouchMode>("restore_touch_mode");
  bind.method<&systemRestoreTouchMode>("restore_touch_reporting_mode");
  bind.method<&systemMacAddresses>("mac_addresses", returns(stringMap));
  bind.method<&systemDesktopDevices>("desktop_devices", returns(stringMap));
  bind.method<&systemFontFamilyExists>("font_family_exists");
  bind.method<&systemDx10DefaultEffect>("dx10_default_effect");
  bind.method<&systemSetSuspendState>("set_suspend_state");
  bind.method<&systemWindowToFront>("window_to_front");
  bind.method<&systemWindowToBack>("window_to_back");
  bind.method<&systemWindowToFrontmost>("window_to_frontmost");
  bind.method<&systemWindowMove>("window_move");
  bind.method<&systemSetGlassMargins>("set_glass_margins");
  bind.method<&systemDriveUnmount>("drive_unmount");
  bind.method<&systemAllDrives>("all_drives", returns(stringMap));
  bind.method<&systemRemovableDrives>("removable_drives", returns(stringMap));
  bind.method<&systemCdromDrives>("cdrom_drives", returns(stringMap));
  return cache.keep(types, system);
}

TypeDescriptor* declareProgram(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* program = types.typeDescriptor(kClassProgram);
  if (!program) return nullptr;
  // The args and manifest properties are both maps of strings, so one type code serves for the
  // two.
  const TypeCode stringMap = types.mapTypeOf(kTypeString);
  types.declareProperty(program, "exe", kTypeString, nullptr, nullptr);
  types.declareProperty(program, "working_directory", kTypeString, nullptr, nullptr);
  types.declareProperty(program, "args", stringMap, nullptr, nullptr);
  types.declareProperty(program, "manifest", stringMap, nullptr, nullptr);
  NativeBinder bind(types, program);
  bind.constructor<&programInit>();
  bind.destructor<&programDestroy>();
  return cache.keep(types, program);
}

TypeDescriptor* declareServiceManager(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* manager = types.typeDescriptor(kClassServiceManager);
  if (!manager) return nullptr;
  // The shared reference: the manager and its count block.
  types.declareProperty(manager, "MANAGER", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(manager, "MANAGER_SHARE", kTypeUntypedPointer, nullptr, nullptr);
  NativeBinder bind(types, manager);
  bind.constructor<&serviceManagerInit>();
  bind.destructor<&serviceManagerDestroy>();
  bind.method<&serviceManagerDiscover>("discover");
  // The second native under the name "discover" is an overload beside the first, not a replacement
  // for it.
  bind.method<&serviceManagerDiscoverWithin>("discover");
  bind.method<&serviceManagerInstanceCount>("instance_count");
  bind.method<&serviceManagerRegisterService>("register_service");
  bind.method<&serviceManagerRegisterSingleton>("register_singleton");
  bind.method<&serviceManagerRemoveSingleton>("remove_singleton");
  bind.method<&serviceManagerSend>("send");
  return cache.keep(types, manager);
}

// The binder gets no class, because these natives are globals. There is no cache either, so each
// call binds the whole set again.
TypeDescriptor* declareTweenGlobals(Declarations& types) {
  NativeBinder bind(types);
  bind.global<&ticks>("ticks");
  // One script name covers a native for each value type. A further type needs a native and a line
  // of its own here.
  bind.global<&tweenInBool>("in");
  bind.global<&tweenInInt8>("in");
  bind.global<&tweenInUint8>("in");
  bind.global<&tweenInInt16>("in");
  bind.global<&tweenInUint16>("in");
  bind.global<&tweenInInt32>("in");
  bind.global<&tweenInUint32>("in");
  bind.global<&tweenInInt64>("in");
  bind.global<&tweenInUint64>("in");
  bind.global<&tweenInReal32>("in");
  bind.global<&tweenInReal64>("in");
  // For angles and colours the script types of the two arguments are stated with as, where the
  // numeric overloads above leave them to the binder.
  bind.global<&tweenInAngle32>("in", as<1, kTypeAngle32>, as<2, kTypeAngle32>);
  bind.global<&tweenInColor>("in", as<1, kTypeColor>, as<2, kTypeColor>);
  return nullptr;
}

}  // namespace quarix
