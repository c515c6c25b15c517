// The Declarers of the value types: vec2, vec3, vec4, vertex, mat4, quat,
// the key types of tracks, color, datetime and time_unix. Value operands
// travel in the pointer form of their type; color, datetime and time_unix
// by value.

#include "compiler/types/declarer_registry.h"
#include "compiler/types/types.h"
#include "objects/core/declarer_shorthand.h"
#include "objects/values/value_types_declarer.h"
#include "objects/values/color.h"
#include "objects/values/color_constants.h"
#include "objects/time/datetime_natives.h"
#include "objects/values/matrix_natives.h"
#include "objects/values/tracks.h"
#include "objects/values/vector_natives.h"

namespace quarix {

namespace {

using namespace declarer_shorthand;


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
void declareComponents(Types& types, TypeDescriptor* owner, std::initializer_list<const char*> names) {
  int32_t index = 0;
  for (const char* name : names) types.declareField(owner, name, kF, {index++});
}

template <typename T>
void declareVectorNatives(Types& types, TypeCode code, TypeCode other1, TypeCode other2,
                          void* assignOther1, void* assignOther2) {
  using N = VectorNatives<T>;
  const TypeCode p = types.pointerTypeOfCode(code);
  const auto native = [&](void* f, const char* name, TypeCode result, std::initializer_list<TypeCode> codes) {
    types.declareNative(f, name, result, codes);
  };
  native(at(&N::typeOf), "typeof", kS, {p, kEnd});
  native(at(&N::fromReal), "to", p, {kF, kEnd});
  native(at(&N::add), "pl", p, {p, p, kEnd});
  native(at(&N::divide), "dv", p, {p, p, kEnd});
  native(at(&N::subtract), "mi", p, {p, p, kEnd});
  native(at(&N::multiply), "ml", p, {p, p, kEnd});
  native(at(&N::equal), "eq", kB, {p, p, kEnd});
  native(at(&N::notEqual), "ne", kB, {p, p, kEnd});
  native(at(&N::less), "lt", kB, {p, p, kEnd});
  native(at(&N::lessEqual), "le", kB, {p, p, kEnd});
  native(at(&N::greater), "gt", kB, {p, p, kEnd});
  native(at(&N::greaterEqual), "ge", kB, {p, p, kEnd});
  native(at(&N::negate), "ng", p, {p, kEnd});
  native(at(&valueIsNull), "nt", kB, {p, kEnd});
  native(at(&N::assign), "aS", kVoid, {p, p, kEnd});
  native(assignOther1, "aS", kVoid, {p, types.pointerTypeOfCode(other1), kEnd});
  native(assignOther2, "aS", kVoid, {p, types.pointerTypeOfCode(other2), kEnd});
  native(at(&N::addAssign), "pL", kVoid, {p, p, kEnd});
  native(at(&N::divideAssign), "dV", kVoid, {p, p, kEnd});
  native(at(&N::subtractAssign), "mI", kVoid, {p, p, kEnd});
  native(at(&N::multiplyAssign), "mL", kVoid, {p, p, kEnd});
  TypeDescriptor* owner = types.typeDescriptor(code);
  types.declareMethod(owner, at(&N::dotProduct), "dot_product", kF, {p, p, kEnd});
  types.declareMethod(owner, at(&N::distance), "distance", kF, {p, p, kEnd});
  types.declareMethod(owner, at(&N::distanceSquared), "distance_squared", kF, {p, p, kEnd});
  types.declareMethod(owner, at(&N::normalize), "normalize", kVoid, {p, kEnd});
  types.declareMethod(owner, at(&N::length), "length", kF, {p, kEnd});
}

}  // namespace

TypeDescriptor* declareVec2(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVec2);
  if (!owner) return nullptr;
  declareComponents(types, owner, {"x", "y"});
  using N = VectorNatives<Vec2>;
  declareVectorNatives<Vec2>(types, kTypeVec2, kTypeVec3, kTypeVec4, at(&N::assignFrom<Vec3>),
                             at(&N::assignFrom<Vec4>));
  return cache.keep(types, owner);
}

TypeDescriptor* declareVec3(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVec3);
  if (!owner) return nullptr;
  declareComponents(types, owner, {"x", "y", "z"});
  using N = VectorNatives<Vec3>;
  declareVectorNatives<Vec3>(types, kTypeVec3, kTypeVec2, kTypeVec4, at(&N::assignFrom<Vec2>),
                             at(&N::assignFrom<Vec4>));
  const TypeCode p = types.pointerTypeOfCode(kTypeVec3);
  types.declareMethod(owner, at(&vec3CrossProduct), "cross_product", p, {p, p, kEnd});
  return cache.keep(types, owner);
}

TypeDescriptor* declareVec4(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVec4);
  if (!owner) return nullptr;
  declareComponents(types, owner, {"x", "y", "z", "w"});
  using N = VectorNatives<Vec4>;
  declareVectorNatives<Vec4>(types, kTypeVec4, kTypeVec2, kTypeVec3, at(&N::assignFrom<Vec2>),
                             at(&N::assignFrom<Vec3>));
  return cache.keep(types, owner);
}

TypeDescriptor* declareVertex(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVertex);
  if (!owner) return nullptr;
  // Fields of the record: 0 position, 1 texcoord0, 2 normal, 3 tangent,
  // 4 binormal, 5 diffuse.
  types.declareField(owner, "position", kTypeVec3, {0});
  types.declareField(owner, "diffuse", kTypeColor, {5});
  types.declareField(owner, "texcoord0", kTypeVec2, {1});
  types.declareField(owner, "normal", kTypeVec3, {2});
  types.declareField(owner, "tangent", kTypeVec3, {3});
  types.declareField(owner, "binormal", kTypeVec3, {4});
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
  for (const Flat& flat : kFlat) types.declareField(owner, flat.name, kF, {flat.field, flat.component});
  const TypeCode p = types.pointerTypeOfCode(kTypeVertex);
  types.declareNative(at(&vertexTypeOf), "typeof", kS, {p, kEnd});
  types.declareNative(at(&vertexAssign), "aS", kVoid, {p, p, kEnd});
  return cache.keep(types, owner);
}

TypeDescriptor* declareMat4(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeMat4);
  if (!owner || !types.typeDescriptor(kTypeQuat)) return nullptr;
  static constexpr const char* kElements[] = {"m0", "m1", "m2",  "m3",  "m4",  "m5",  "m6",  "m7",
                                              "m8", "m9", "m10", "m11", "m12", "m13", "m14", "m15"};
  for (int32_t i = 0; i < 16; ++i) types.declareField(owner, kElements[i], kF, {i});
  const TypeCode p = types.pointerTypeOfCode(kTypeMat4);
  const TypeCode q = types.pointerTypeOfCode(kTypeQuat);
  types.declareNative(at(&mat4TypeOf), "typeof", kS, {p, kEnd});
  types.declareNative(at(&mat4FromReal), "to", p, {kF, kEnd});
  types.declareNative(at(&mat4AssignQuat), "aS", kVoid, {p, q, kEnd});
  types.declareNative(at(&mat4Add), "pl", p, {p, p, kEnd});
  types.declareNative(at(&mat4Subtract), "mi", p, {p, p, kEnd});
  types.declareNative(at(&mat4Multiply), "ml", p, {p, p, kEnd});
  types.declareNative(at(&mat4Equal), "eq", kB, {p, p, kEnd});
  types.declareNative(at(&mat4NotEqual), "ne", kB, {p, p, kEnd});
  types.declareNative(at(&mat4Negate), "ng", p, {p, kEnd});
  types.declareNative(at(&valueIsNull), "nt", kB, {p, kEnd});
  types.declareNative(at(&mat4Assign), "aS", kVoid, {p, p, kEnd});
  types.declareNative(at(&mat4AddAssign), "pL", kVoid, {p, p, kEnd});
  types.declareNative(at(&mat4SubtractAssign), "mI", kVoid, {p, p, kEnd});
  types.declareNative(at(&mat4MultiplyAssign), "mL", kVoid, {p, p, kEnd});
  return cache.keep(types, owner);
}

TypeDescriptor* declareQuat(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeQuat);
  if (!owner) return nullptr;
  declareComponents(types, owner, {"x", "y", "z", "w"});
  const TypeCode q = types.pointerTypeOfCode(kTypeQuat);
  const TypeCode v3 = types.pointerTypeOfCode(kTypeVec3);
  const TypeCode m = types.pointerTypeOfCode(kTypeMat4);
  types.declareNative(at(&quatTypeOf), "typeof", kS, {q, kEnd});
  types.declareNative(at(&quatAdd), "pl", q, {q, q, kEnd});
  types.declareNative(at(&quatSubtract), "mi", q, {q, q, kEnd});
  types.declareNative(at(&quatMultiplyNative), "ml", q, {q, q, kEnd});
  types.declareNative(at(&quatEqual), "eq", kB, {q, q, kEnd});
  types.declareNative(at(&quatNotEqual), "ne", kB, {q, q, kEnd});
  types.declareNative(at(&quatNegate), "ng", q, {q, kEnd});
  types.declareNative(at(&valueIsNull), "nt", kB, {q, kEnd});
  types.declareNative(at(&quatAssign), "aS", kVoid, {q, q, kEnd});
  types.declareNative(at(&quatAssignEuler), "aS", kVoid, {q, v3, kEnd});
  types.declareNative(at(&quatAssignMatrix), "aS", kVoid, {q, m, kEnd});
  types.declareNative(at(&quatAddAssign), "pL", kVoid, {q, q, kEnd});
  types.declareNative(at(&quatSubtractAssign), "mI", kVoid, {q, q, kEnd});
  types.declareNative(at(&quatMultiplyAssign), "mL", kVoid, {q, q, kEnd});
  types.declareMethod(owner, at(&quatNormalizeNative), "normalize", kVoid, {q, kEnd});
  types.declareMethod(owner, at(&quatInverse), "inverse", kVoid, {q, kEnd});
  return cache.keep(types, owner);
}

TypeDescriptor* declareVec3Track(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeVec3Track);
  if (!owner) return nullptr;
  types.declareField(owner, "frame", kI32, {0});
  types.declareField(owner, "value", kTypeVec3, {1});
  const TypeCode p = types.pointerTypeOfCode(kTypeVec3Track);
  types.declareNative(at(&vec3TrackTypeOf), "typeof", kS, {p, kEnd});
  types.declareNative(at(&vec3TrackAssign), "aS", kVoid, {p, p, kEnd});
  return cache.keep(types, owner);
}

TypeDescriptor* declareQuatTrack(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeQuatTrack);
  if (!owner) return nullptr;
  types.declareField(owner, "frame", kI32, {0});
  types.declareField(owner, "value", kTypeQuat, {1});
  const TypeCode p = types.pointerTypeOfCode(kTypeQuatTrack);
  types.declareNative(at(&quatTrackTypeOf), "typeof", kS, {p, kEnd});
  types.declareNative(at(&quatTrackAssign), "aS", kVoid, {p, p, kEnd});
  return cache.keep(types, owner);
}

TypeDescriptor* declareColor(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeColor);
  if (!owner) return nullptr;
  constexpr TypeCode c = kTypeColor;
  const TypeCode ref = types.pointerTypeOfCode(kTypeColor);
  types.declareNative(at(&colorToString), "to", kS, {c, kEnd});
  types.declareNative(at(&colorReferenceToString), "to", kS, {ref, kEnd});
  types.declareNative(at(&colorTypeOf), "typeof", kS, {c, kEnd});
  types.declareNative(at(&colorReferenceTypeOf), "typeof", kS, {ref, kEnd});
  types.declareNative(at(&colorFromString), "to", c, {kS, kEnd});
  types.declareNative(at(&colorToVar), "to", kV, {c, kEnd});
  types.declareNative(at(&colorFromVar), "to", c, {kV, kEnd});
  types.declareNative(at(&colorFromUint32), "to", c, {kU32, kEnd});
  types.declareNative(at(&colorToUint32), "to", kU32, {c, kEnd});
  types.declareNative(at(&colorReferenceToUint32), "to", kU32, {ref, kEnd});
  types.declareNative(at(&colorAssign), "aS", kVoid, {ref, c, kEnd});
  types.declareMethod(owner, at(&colorToMonochrome), "to_monochrome", c, {c, kEnd});
  types.declareMethod(owner, at(&colorToMonochrome), "to_grey_scale", c, {c, kEnd});
  types.declareMethod(owner, at(&colorToMonochrome), "to_gray_scale", c, {c, kEnd});
  types.declareMethod(owner, at(&colorToSepia), "to_sepia", c, {c, kEnd});
  for (const NamedColor& named : namedColors()) types.declareConstant(owner, named.name, c, named.value);
  return cache.keep(types, owner);
}

TypeDescriptor* declareDatetime(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeDatetime);
  if (!owner) return nullptr;
  constexpr TypeCode d = kTypeDatetime;
  const TypeCode ref = types.pointerTypeOfCode(kTypeDatetime);
  const auto method = [&](void* f, const char* name, TypeCode result, std::initializer_list<TypeCode> codes) {
    types.declareMethod(owner, f, name, result, codes);
  };
  method(at(&datetimeFormat), "format", kS, {d, kI32, kEnd});
  types.declareNative(at(&datetimeToString), "to", kS, {d, kEnd});
  types.declareNative(at(&datetimeTypeOf), "typeof", kS, {d, kEnd});
  types.declareNative(at(&datetimeFromString), "to", d, {kS, kEnd});
  types.declareNative(at(&datetimeToVar), "to", kV, {d, kEnd});
  types.declareNative(at(&datetimeFromVar), "to", d, {kV, kEnd});
  types.declareNative(at(&datetimeToTimeUnix), "to", kTypeTimeUnix, {d, kEnd});
  types.declareNative(at(&datetimeFromTimeUnix), "to", d, {kTypeTimeUnix, kEnd});
  types.declareNative(at(&datetimeAssign), "aS", kVoid, {ref, d, kEnd});
  method(at(&datetimeNow), "now", d, {kEnd});
  method(at(&datetimeNowGmt), "now_gmt", d, {kEnd});
  method(at(&datetimeYear), "year", kI32, {d, kEnd});
  method(at(&datetimeMonth), "month", kI32, {d, kEnd});
  method(at(&datetimeDay), "day", kI32, {d, kEnd});
  method(at(&datetimeHour), "hour", kI32, {d, kEnd});
  method(at(&datetimeMinute), "minute", kI32, {d, kEnd});
  method(at(&datetimeSecond), "second", kI32, {d, kEnd});
  method(at(&datetimeWeekday), "weekday", kI32, {d, kEnd});
  method(at(&datetimeYearday), "yearday", kI32, {d, kEnd});
  method(at(&datetimeDate), "date", d, {kI32, kI32, kI32, kEnd});
  method(at(&datetimeTime), "time", d, {kI32, kI32, kI32, kEnd});
  method(at(&datetimeToday), "today", d, {kEnd});
  method(at(&datetimeTodayGmt), "today_gmt", d, {kEnd});
  method(at(&datetimeTimeT), "time_t", kI64, {d, kEnd});
  method(at(&datetimeTimeTGmt), "time_t_gmt", kI64, {d, kEnd});
  return cache.keep(types, owner);
}

TypeDescriptor* declareTimeUnix(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeTimeUnix);
  if (!owner) return nullptr;
  constexpr TypeCode t = kTypeTimeUnix;
  const TypeCode ref = types.pointerTypeOfCode(kTypeTimeUnix);
  const auto method = [&](void* f, const char* name, TypeCode result, std::initializer_list<TypeCode> codes) {
    types.declareMethod(owner, f, name, result, codes);
  };
  method(at(&timeUnixFormat), "format", kS, {t, kI32, kEnd});
  types.declareNative(at(&timeUnixToString), "to", kS, {t, kEnd});
  types.declareNative(at(&timeUnixTypeOf), "typeof", kS, {t, kEnd});
  types.declareNative(at(&timeUnixFromString), "to", t, {kS, kEnd});
  types.declareNative(at(&timeUnixToVar), "to", kV, {t, kEnd});
  types.declareNative(at(&timeUnixFromVar), "to", t, {kV, kEnd});
  types.declareNative(at(&timeUnixFromInt64), "to", t, {kI64, kEnd});
  types.declareNative(at(&timeUnixAssign), "aS", kVoid, {ref, t, kEnd});
  method(at(&timeUnixYear), "year", kI32, {t, kEnd});
  method(at(&timeUnixMonth), "month", kI32, {t, kEnd});
  method(at(&timeUnixDay), "day", kI32, {t, kEnd});
  method(at(&timeUnixHour), "hour", kI32, {t, kEnd});
  method(at(&timeUnixMinute), "minute", kI32, {t, kEnd});
  method(at(&timeUnixSecond), "second", kI32, {t, kEnd});
  method(at(&timeUnixWeekday), "weekday", kI32, {t, kEnd});
  method(at(&timeUnixYearday), "yearday", kI32, {t, kEnd});
  return cache.keep(types, owner);
}

}  // namespace quarix
