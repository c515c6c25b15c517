// The Declarers of the value types: vec2, vec3, vec4, vertex, mat4, quat,
// the key types of tracks, color, datetime and time_unix. Value operands
// travel in the pointer form of their type; color, datetime and time_unix
// by value.

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "objects/values/value_types_declarer.h"
#include "objects/values/color.h"
#include "objects/values/color_constants.h"
#include "objects/time/datetime_natives.h"
#include "objects/values/matrix_natives.h"
#include "objects/values/tracks.h"
#include "objects/values/vector_natives.h"

namespace quarix {

namespace {

// These constants are built during static initialisation, each handing the registry a script type
// name and the function that declares that type. Nothing else in this file refers to the declare
// functions, so a new type needs a registrar here as well as its function.
const DeclarerRegistrar vec2Registrar("vec2", declareVec2);
const DeclarerRegistrar vec3Registrar("vec3", declareVec3);
const DeclarerRegistrar vec4Registrar("vec4", declareVec4);
const DeclarerRegistrar vertexRegistrar("vertex", declareVertex);
const DeclarerRegistrar mat4Registrar("mat4", declareMat4);
const DeclarerRegistrar quatRegistrar("quat", declareQuat);
const DeclarerRegistrar vec3TrackRegistrar("vec3_track", declareVec3Track);
const DeclarerRegistrar quatTrackRegistrar("quat_track", declareQuatTrack);
const DeclarerRegistrar colorRegistrar("color", declareColor);
const DeclarerRegistrar datetimeRegistrar("datetime", declareDatetime);
const DeclarerRegistrar timeUnixRegistrar("time_unix", declareTimeUnix);

// The members "x", "y", ... of a vector type by index path.
void declareComponents(Declarations& types, TypeDescriptor* owner, std::initializer_list<const char*> names) {
  // The position in the list becomes the index path, so the names must follow the member order of
  // the record: for "x", "y", "z" the paths are {0}, {1} and {2}.
  int32_t index = 0;
  for (const char* name : names) types.declareField(owner, name, kTypeReal32, {index++});
}

// The natives of vector type T; O1 and O2 are the other two, which "aS"
// also takes.
template <typename T, typename O1, typename O2>
void declareVectorNatives(Declarations& types, TypeDescriptor* owner) {
  using N = VectorNatives<T>;
  // Needed only for "nt" below: valueIsNull is bound for several types, so its operand type is
  // spelled out with params(p).
  const TypeCode p = types.pointerTypeOfCode(ValueTypeCode<T>::value);
  NativeBinder bind(types);
  // This binder has no owner, so the operators and conversions go in as globals; the second
  // binder, made with the owner, attaches the named methods to the type.
  bind.global<&N::typeOf>("typeof");
  bind.global<&N::fromReal>("to");
  bind.global<&N::add>("pl");
  bind.global<&N::divide>("dv");
  bind.global<&N::subtract>("mi");
  bind.global<&N::multiply>("ml");
  bind.global<&N::equal>("eq");
  bind.global<&N::notEqual>("ne");
  bind.global<&N::less>("lt");
  bind.global<&N::lessEqual>("le");
  bind.global<&N::greater>("gt");
  bind.global<&N::greaterEqual>("ge");
  bind.global<&N::negate>("ng");
  bind.global<&valueIsNull>("nt", params(p));
  bind.global<&N::assign>("aS");
  // Three natives share "aS" and differ in the vector they copy from. O1 and O2 must therefore
  // differ from T and from each other, or one overload would be bound twice. The template keyword
  // is required because N depends on T.
  bind.global<&N::template assignFrom<O1>>("aS");
  bind.global<&N::template assignFrom<O2>>("aS");
  bind.global<&N::addAssign>("pL");
  bind.global<&N::divideAssign>("dV");
  bind.global<&N::subtractAssign>("mI");
  bind.global<&N::multiplyAssign>("mL");
  NativeBinder methods(types, owner);
  methods.method<&N::dotProduct>("dot_product");
  methods.method<&N::distance>("distance");
  methods.method<&N::distanceSquared>("distance_squared");
  methods.method<&N::normalize>("normalize");
  methods.method<&N::length>("length");
}

// Value types passed by value ride in a C++ number.
constexpr auto kColorResult = as<kResult, kTypeColor>;
// The number in as<> is the position of the native's parameter, counted from 0, and kResult stands
// for its return value. The C++ number alone does not say which script type it carries, so each
// by-value operand or result below is marked with one of these.
constexpr auto kColorFirst = as<0, kTypeColor>;
constexpr auto kColorSecond = as<1, kTypeColor>;
constexpr auto kDatetimeResult = as<kResult, kTypeDatetime>;
constexpr auto kDatetimeFirst = as<0, kTypeDatetime>;
constexpr auto kDatetimeSecond = as<1, kTypeDatetime>;
constexpr auto kTimeUnixResult = as<kResult, kTypeTimeUnix>;
constexpr auto kTimeUnixFirst = as<0, kTypeTimeUnix>;
constexpr auto kTimeUnixSecond = as<1, kTypeTimeUnix>;

}  // namespace

// The other declare functions follow this pattern: return the cached descriptor if there is one,
// fetch the type's descriptor, give up with null if that fails, then add fields and natives and
// keep the result. The early return stops a second call from declaring the same members again.
TypeDescriptor* declareVec2(Declarations& types) {
  // Static, so it outlives the call, and local, so each type has a cache of its own.
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVec2);
  if (!owner) return nullptr;
  declareComponents(types, owner, {"x", "y"});
  declareVectorNatives<Vec2, Vec3, Vec4>(types, owner);
  // Kept only once everything is declared; the null return above leaves nothing in the cache, so a
  // later call tries again.
  return cache.keep(types, owner);
}

TypeDescriptor* declareVec3(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVec3);
  if (!owner) return nullptr;
  declareComponents(types, owner, {"x", "y", "z"});
  declareVectorNatives<Vec3, Vec2, Vec4>(types, owner);
  // Bound here and not in declareVectorNatives because vec2 and vec4 do not get a cross product.
  // The binder is a temporary that serves this one method.
  NativeBinder(types, owner).method<&vec3CrossProduct>("cross_product");
  return cache.keep(types, owner);
}

TypeDescriptor* declareVec4(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVec4);
  if (!owner) return nullptr;
  declareComponents(types, owner, {"x", "y", "z", "w"});
  declareVectorNatives<Vec4, Vec2, Vec3>(types, owner);
  return cache.keep(types, owner);
}

TypeDescriptor* declareVertex(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVertex);
  if (!owner) return nullptr;
  // Fields of the record: 0 position, 1 texcoord0, 2 normal, 3 tangent,
  // 4 binormal, 5 diffuse.
  types.declareField(owner, "position", kTypeVec3, {0});
  // The path picks the field, not the order of these calls: diffuse is declared second but is
  // field 5, the last one in Vertex. The record stores it as a uint32_t, and scripts see it as a
  // color.
  types.declareField(owner, "diffuse", kTypeColor, {5});
  types.declareField(owner, "texcoord0", kTypeVec2, {1});
  types.declareField(owner, "normal", kTypeVec3, {2});
  types.declareField(owner, "tangent", kTypeVec3, {3});
  types.declareField(owner, "binormal", kTypeVec3, {4});
  // A short name for a single float inside one of the vertex's vectors: `field` is the index of
  // the vector in the record and `component` the index of the float within it.
  struct Flat {
    const char* name;
    int32_t field, component;
  };
  static constexpr Flat kFlat[] = {
      {"x", 0, 0},         {"y", 0, 1},         {"z", 0, 2},         {"u", 1, 0},
      {"v", 1, 1},         {"normal_x", 2, 0},  {"normal_y", 2, 1},  {"normal_z", 2, 2},
      {"tangent_x", 3, 0}, {"tangent_y", 3, 1}, {"tangent_z", 3, 2}, {"binormal_x", 4, 0},
      {"binormal_y", 4, 1}, {"binormal_z", 4, 2},
  };
  // The path has two steps here. "normal_y" is {2, 1}: field 2 is the normal at byte 20, and its
  // component 1 lies at byte 24. The whole vectors stay reachable under their own names, so both
  // forms address the same bytes.
  for (const Flat& flat : kFlat) types.declareField(owner, flat.name, kTypeReal32, {flat.field, flat.component});
  NativeBinder bind(types);
  bind.global<&vertexTypeOf>("typeof");
  bind.global<&vertexAssign>("aS");
  return cache.keep(types, owner);
}

TypeDescriptor* declareMat4(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeMat4);
  // The quaternion descriptor is required too, since a mat4 can be assigned from a quat. Testing
  // both first means that a failure returns before any field or native of mat4 is declared.
  if (!owner || !types.typeDescriptor(kTypeQuat)) return nullptr;
  static constexpr const char* kElements[] = {"m0", "m1", "m2",  "m3",  "m4",  "m5",  "m6",  "m7",
                                              "m8", "m9", "m10", "m11", "m12", "m13", "m14", "m15"};
  // Elements are numbered column by column, so m12, m13 and m14 are the translation. The identity
  // flag gets no field: a script's store to m0 leaves it unchanged, which is why mat4::isIdentity
  // tests the elements again.
  for (int32_t i = 0; i < 16; ++i) types.declareField(owner, kElements[i], kTypeReal32, {i});
  const TypeCode p = types.pointerTypeOfCode(kTypeMat4);
  types.pointerTypeOfCode(kTypeQuat);  // made here, before the natives, as it always was
  NativeBinder bind(types);
  bind.global<&mat4TypeOf>("typeof");
  bind.global<&mat4FromReal>("to");
  // One of two "aS" natives for mat4; the other, further down, is mat4Assign. The operand types
  // tell them apart.
  bind.global<&mat4AssignQuat>("aS");
  bind.global<&mat4Add>("pl");
  bind.global<&mat4Subtract>("mi");
  // Unlike the vectors, matrices get no "dv" and no ordering comparisons here, only equality.
  bind.global<&mat4Multiply>("ml");
  bind.global<&mat4Equal>("eq");
  bind.global<&mat4NotEqual>("ne");
  bind.global<&mat4Negate>("ng");
  bind.global<&valueIsNull>("nt", params(p));
  bind.global<&mat4Assign>("aS");
  bind.global<&mat4AddAssign>("pL");
  bind.global<&mat4SubtractAssign>("mI");
  bind.global<&mat4MultiplyAssign>("mL");
  return cache.keep(types, owner);
}

TypeDescriptor* declareQuat(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeQuat);
  if (!owner) return nullptr;
  // The scalar w comes last, as in Quat, so it gets path {3}, which is byte 12 of the record.
  declareComponents(types, owner, {"x", "y", "z", "w"});
  // Made here, before the natives, as they always were.
  const TypeCode q = types.pointerTypeOfCode(kTypeQuat);
  types.pointerTypeOfCode(kTypeVec3);
  types.pointerTypeOfCode(kTypeMat4);
  NativeBinder bind(types);
  bind.global<&quatTypeOf>("typeof");
  bind.global<&quatAdd>("pl");
  bind.global<&quatSubtract>("mi");
  bind.global<&quatMultiplyNative>("ml");
  bind.global<&quatEqual>("eq");
  bind.global<&quatNotEqual>("ne");
  bind.global<&quatNegate>("ng");
  bind.global<&valueIsNull>("nt", params(q));
  // A quat has three sources for "aS", each with its own native. Compound assignment exists for
  // sum, difference and product, but not for division.
  bind.global<&quatAssign>("aS");
  bind.global<&quatAssignEuler>("aS");
  bind.global<&quatAssignMatrix>("aS");
  bind.global<&quatAddAssign>("pL");
  bind.global<&quatSubtractAssign>("mI");
  bind.global<&quatMultiplyAssign>("mL");
  NativeBinder methods(types, owner);
  methods.method<&quatNormalizeNative>("normalize");
  methods.method<&quatInverse>("inverse");
  return cache.keep(types, owner);
}

TypeDescriptor* declareVec3Track(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVec3Track);
  if (!owner) return nullptr;
  // The paths follow Vec3TrackKey: frame is member 0 and the whole vector is member 1. Frames are
  // int32 here, although tracks are evaluated at a float time.
  types.declareField(owner, "frame", kTypeInt32, {0});
  types.declareField(owner, "value", kTypeVec3, {1});
  NativeBinder bind(types);
  bind.global<&vec3TrackTypeOf>("typeof");
  // With a null operand this native logs the error and leaves the target key as it was. Evaluating
  // a track is not among the natives bound here.
  bind.global<&vec3TrackAssign>("aS");
  return cache.keep(types, owner);
}

TypeDescriptor* declareQuatTrack(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeQuatTrack);
  if (!owner) return nullptr;
  types.declareField(owner, "frame", kTypeInt32, {0});
  // Same shape as the vec3 key, but the value is a quat; it starts at byte 4, right after the
  // frame, as value_types.h asserts.
  types.declareField(owner, "value", kTypeQuat, {1});
  NativeBinder bind(types);
  bind.global<&quatTrackTypeOf>("typeof");
  bind.global<&quatTrackAssign>("aS");
  return cache.keep(types, owner);
}

TypeDescriptor* declareColor(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeColor);
  if (!owner) return nullptr;
  // The result is dropped; the call is there to have the pointer type made before the natives are
  // bound.
  types.pointerTypeOfCode(kTypeColor);
  NativeBinder bind(types);
  // All conversions share the name "to", and the mark gives the direction: kColorFirst converts
  // from a color, kColorResult into one. For colorFromUint32 and colorToUint32 it is what
  // separates the color from the plain number on the other side.
  bind.global<&colorToString>("to", kColorFirst);
  bind.global<&colorReferenceToString>("to", kColorFirst);
  bind.global<&colorTypeOf>("typeof", kColorFirst);
  bind.global<&colorReferenceTypeOf>("typeof", kColorFirst);
  bind.global<&colorFromString>("to", kColorResult);
  bind.global<&colorToVar>("to", kColorFirst);
  bind.global<&colorFromVar>("to", kColorResult);
  bind.global<&colorFromUint32>("to", kColorResult);
  bind.global<&colorToUint32>("to", kColorFirst);
  bind.global<&colorReferenceToUint32>("to", kColorFirst);
  bind.global<&colorAssign>("aS", kColorFirst, kColorSecond);
  NativeBinder methods(types, owner);
  methods.method<&colorToMonochrome>("to_monochrome", kColorResult, kColorFirst);
  // The three names to_monochrome, to_grey_scale and to_gray_scale lead to the same native, so a
  // change to it shows under all of them.
  methods.method<&colorToMonochrome>("to_grey_scale", kColorResult, kColorFirst);
  methods.method<&colorToMonochrome>("to_gray_scale", kColorResult, kColorFirst);
  methods.method<&colorToSepia>("to_sepia", kColorResult, kColorFirst);
  // Named colors become constants of the type, with the value stored in the declaration, so adding
  // one to the namedColors() list needs no change here.
  for (const NamedColor& named : namedColors()) types.declareConstant(owner, named.name, kTypeColor, named.value);
  return cache.keep(types, owner);
}

TypeDescriptor* declareDatetime(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeDatetime);
  if (!owner) return nullptr;
  types.pointerTypeOfCode(kTypeDatetime);
  // No fields are declared for datetime; scripts reach its parts through the natives. Both binders
  // are made up front because global and method bindings alternate below.
  NativeBinder bind(types);
  NativeBinder methods(types, owner);
  methods.method<&datetimeFormat>("format", kDatetimeFirst);
  bind.global<&datetimeToString>("to", kDatetimeFirst);
  bind.global<&datetimeTypeOf>("typeof", kDatetimeFirst);
  bind.global<&datetimeFromString>("to", kDatetimeResult);
  bind.global<&datetimeToVar>("to", kDatetimeFirst);
  bind.global<&datetimeFromVar>("to", kDatetimeResult);
  // The conversions between datetime and time_unix are bound here in both directions, each with
  // its operand and result marked as different types. declareTimeUnix leaves them out, and
  // repeating them there would bind them twice.
  bind.global<&datetimeToTimeUnix>("to", kTimeUnixResult, kDatetimeFirst);
  bind.global<&datetimeFromTimeUnix>("to", kDatetimeResult, kTimeUnixFirst);
  bind.global<&datetimeAssign>("aS", kDatetimeFirst, kDatetimeSecond);
  // Only the result is marked, as a datetime.
  methods.method<&datetimeNow>("now", kDatetimeResult);
  methods.method<&datetimeNowGmt>("now_gmt", kDatetimeResult);
  // For the calendar parts only the operand is marked; the result keeps the script type that
  // follows from the native's C++ return type.
  methods.method<&datetimeYear>("year", kDatetimeFirst);
  methods.method<&datetimeMonth>("month", kDatetimeFirst);
  methods.method<&datetimeDay>("day", kDatetimeFirst);
  methods.method<&datetimeHour>("hour", kDatetimeFirst);
  methods.method<&datetimeMinute>("minute", kDatetimeFirst);
  methods.method<&datetimeSecond>("second", kDatetimeFirst);
  methods.method<&datetimeWeekday>("weekday", kDatetimeFirst);
  methods.method<&datetimeYearday>("yearday", kDatetimeFirst);
  methods.method<&datetimeDate>("date", kDatetimeResult);
  methods.method<&datetimeTime>("time", kDatetimeResult);
  methods.method<&datetimeToday>("today", kDatetimeResult);
  methods.method<&datetimeTodayGmt>("today_gmt", kDatetimeResult);
  // The mark covers the datetime operand alone, so the result is not declared as a time_unix.
  methods.method<&datetimeTimeT>("time_t", kDatetimeFirst);
  methods.method<&datetimeTimeTGmt>("time_t_gmt", kDatetimeFirst);
  return cache.keep(types, owner);
}

TypeDescriptor* declareTimeUnix(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeTimeUnix);
  if (!owner) return nullptr;
  // Made before the binders are used, as for color and datetime.
  types.pointerTypeOfCode(kTypeTimeUnix);
  NativeBinder bind(types);
  NativeBinder methods(types, owner);
  methods.method<&timeUnixFormat>("format", kTimeUnixFirst);
  bind.global<&timeUnixToString>("to", kTimeUnixFirst);
  bind.global<&timeUnixTypeOf>("typeof", kTimeUnixFirst);
  bind.global<&timeUnixFromString>("to", kTimeUnixResult);
  bind.global<&timeUnixToVar>("to", kTimeUnixFirst);
  bind.global<&timeUnixFromVar>("to", kTimeUnixResult);
  // Both sides are numbers in C++, so the mark on the result is what makes this a conversion into
  // time_unix and not one between plain integers.
  bind.global<&timeUnixFromInt64>("to", kTimeUnixResult);
  bind.global<&timeUnixAssign>("aS", kTimeUnixFirst, kTimeUnixSecond);
  // The eight calendar methods bear the same names as those of datetime; they do not clash,
  // because this binder attaches them to the time_unix descriptor.
  methods.method<&timeUnixYear>("year", kTimeUnixFirst);
  methods.method<&timeUnixMonth>("month", kTimeUnixFirst);
  methods.method<&timeUnixDay>("day", kTimeUnixFirst);
  methods.method<&timeUnixHour>("hour", kTimeUnixFirst);
  methods.method<&timeUnixMinute>("minute", kTimeUnixFirst);
  methods.method<&timeUnixSecond>("second", kTimeUnixFirst);
  methods.method<&timeUnixWeekday>("weekday", kTimeUnixFirst);
  methods.method<&timeUnixYearday>("yearday", kTimeUnixFirst);
  return cache.keep(types, owner);
}

}  // namespace quarix
