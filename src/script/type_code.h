#pragma once
// Type codes of the script language: the negative codes name the built-in
// basic types, codes from 0 index the user-type list of a `Types`.

#include <cstdint>

namespace quarix {

using TypeCode = int32_t;

// Basic types (no code between -61 and -60, none at -33).
inline constexpr TypeCode kTypeNone = -62;
inline constexpr TypeCode kTypeVoid = -59;
inline constexpr TypeCode kTypeBool = -58;
inline constexpr TypeCode kTypeUint8 = -57;
inline constexpr TypeCode kTypeUint16 = -56;
inline constexpr TypeCode kTypeUint32 = -55;
inline constexpr TypeCode kTypeUint64 = -54;
inline constexpr TypeCode kTypeInt8 = -53;
inline constexpr TypeCode kTypeInt16 = -52;
inline constexpr TypeCode kTypeInt32 = -51;
inline constexpr TypeCode kTypeInt64 = -50;
inline constexpr TypeCode kTypeReal32 = -49;
inline constexpr TypeCode kTypeReal64 = -48;
inline constexpr TypeCode kTypeColor = -47;
inline constexpr TypeCode kTypeDatetime = -46;
inline constexpr TypeCode kTypeTimeUnix = -45;
inline constexpr TypeCode kTypeCstr = -44;
inline constexpr TypeCode kTypeString = -43;
inline constexpr TypeCode kTypeVar = -42;
inline constexpr TypeCode kTypeVec2 = -41;
inline constexpr TypeCode kTypeVec3 = -40;
inline constexpr TypeCode kTypeVec4 = -39;
inline constexpr TypeCode kTypeQuat = -38;
inline constexpr TypeCode kTypeMat3 = -37;
inline constexpr TypeCode kTypeMat4 = -36;
inline constexpr TypeCode kTypeVertex = -35;
inline constexpr TypeCode kTypeMeshComponent = -34;
inline constexpr TypeCode kTypeAngle32 = -32;
inline constexpr TypeCode kTypeVec3Track = -31;
inline constexpr TypeCode kTypeQuatTrack = -30;
inline constexpr TypeCode kTypeBone = -29;
inline constexpr TypeCode kTypeBoneWeight = -28;
inline constexpr TypeCode kTypeMap = -27;
inline constexpr TypeCode kTypeUntypedPointer = -26;

inline constexpr TypeCode kFirstBasicCode = kTypeVoid;
inline constexpr TypeCode kLastBasicCode = kTypeUntypedPointer;
inline constexpr TypeCode kNoBasicCode = -33;

// In a parameter list of the list-form declarations: ends the list and marks
// the function variadic.
inline constexpr TypeCode kVariadicMarker = -1;
// Ends a parameter list of the list-form declarations. No type uses it: class
// codes count up from 0, basic codes sit just below.
inline constexpr TypeCode kEndOfCodes = INT32_MIN;

// The built-in classes and the pointer to `object` take the first user codes.
enum BuiltinClassCode : TypeCode {
  kClassObject = 0,
  kClassObjectPointer = 1,
  kClassAnimation = 2,
  kClassAnimationMixer = 3,
  kClassVisobj = 4,
  kClassVisobj2d = 5,
  kClassVisobj3d = 6,
  kClassVisobjCamera = 7,
  kClassVisobjCameraAnd3d = 8,
  kClassBrowser = 9,
  kClassEffect = 10,
  kClassLayer = 11,
  kClassLight = 12,
  kClassIo = 13,
  kClassMaterial = 14,
  kClassNativeWindow = 15,
  kClassPass = 16,
  kClassProgram = 17,
  kClassSystem = 18,
  kClassTechnique = 19,
  kClassTexture = 20,
  kClassUniform = 21,
  kClassUniformTexture = 22,
  kClassWindow = 23,
  kClassServiceManager = 24,
};

enum class TypeKind : int32_t {
  basic = 0,
  pointer = 1,
  array = 2,
  map = 3,
  functor = 4,
  klass = 5,
};

// The basic types with their descriptor and mangled names, by code.
struct BasicTypeName {
  TypeCode code;
  const char* name;
  const char* mangledName;
};

inline constexpr BasicTypeName kBasicTypeNames[] = {
    {kTypeVoid, "void", "v"},
    {kTypeBool, "bool", "b"},
    {kTypeUint8, "uint8", "h"},
    {kTypeUint16, "uint16", "t"},
    {kTypeUint32, "uint32", "j"},
    {kTypeUint64, "uint64", "y"},
    {kTypeInt8, "int8", "c"},
    {kTypeInt16, "int16", "s"},
    {kTypeInt32, "int32", "i"},
    {kTypeInt64, "int64", "x"},
    {kTypeReal32, "real32", "f"},
    {kTypeReal64, "real64", "d"},
    {kTypeColor, "color", "Z5color"},
    {kTypeDatetime, "datetime", "Z8datetime"},
    {kTypeTimeUnix, "time_unix", "Z9time_unix"},
    {kTypeCstr, "cstr", "PKc"},
    {kTypeString, "string", "PZ6string"},
    {kTypeVar, "var", "PZ3var"},
    {kTypeVec2, "vec2", "Z4vec2"},
    {kTypeVec3, "vec3", "Z4vec3"},
    {kTypeVec4, "vec4", "Z4vec4"},
    {kTypeQuat, "quat", "Z4quat"},
    {kTypeMat3, "mat3", "Z4mat3"},
    {kTypeMat4, "mat4", "Z4mat4"},
    {kTypeVertex, "vertex", "Z6vertex"},
    {kTypeMeshComponent, "mesh_component", "Z14mesh_component"},
    {kTypeAngle32, "angle32", "PZ7angle32"},
    {kTypeVec3Track, "vec3_track", "Z10vec3_track"},
    {kTypeQuatTrack, "quat_track", "Z10quat_track"},
    {kTypeBone, "bone", "Z4bone"},
    {kTypeBoneWeight, "bone_weight", "Z11bone_weight"},
    {kTypeMap, "map", "PZ3map"},
    {kTypeUntypedPointer, "void", "Pv"},
};

constexpr const BasicTypeName* basicTypeName(TypeCode code) {
  for (const BasicTypeName& entry : kBasicTypeNames) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

constexpr bool isBasicCode(TypeCode code) {
  return code >= kFirstBasicCode && code <= kLastBasicCode && code != kNoBasicCode;
}

}  // namespace quarix
