// The Declarers of the value types `bone` and `bone_weight`: every field by
// its place in the record, "typeof" and "aS".
#include <iterator>
#include <string>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/bone_natives.h"

namespace quarix {

namespace {

// The curves follow the matrices, each as its segment count and then its
// segments.
constexpr const char* kCurveNames[] = {
    "position_bezier_x", "position_bezier_y", "position_bezier_z", "rotation_bezier_x", "rotation_bezier_y",
    "rotation_bezier_z", "rotation_bezier_w", "scale_bezier_x",    "scale_bezier_y",    "scale_bezier_z",
};
// The curve loop indexes the names up to kBoneCurveCount, so a shorter table would be read past
// its end. The names must also stay in the record's curve order.
static_assert(std::size(kCurveNames) == kBoneCurveCount);
// The fields declared one by one take places 0 to 15, so the curves start at 16. A field added
// before them moves this number too.
constexpr int32_t kFirstCurveField = 16;

TypeDescriptor* declareBone(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeBone);
  if (owner == nullptr) return nullptr;
  // Pointer types are asked for by type code, so bone can point to itself for sibling, parent and
  // children before its own fields are declared.
  const TypeCode vec3Keys = types.pointerTypeOfCode(kTypeVec3Track);
  const TypeCode bonePointer = types.pointerTypeOfCode(kTypeBone);
  types.declareField(owner, "name", kTypeString, {0});
  types.declareField(owner, "parent_name", kTypeString, {1});
  types.declareField(owner, "position", kTypeVec3, {2});
  types.declareField(owner, "rotation", kTypeQuat, {3});
  types.declareField(owner, "scale", kTypeVec3, {4});
  types.declareField(owner, "position_track_count", kTypeInt32, {5});
  types.declareField(owner, "position_track", vec3Keys, {6});
  types.declareField(owner, "rotation_track_count", kTypeInt32, {7});
  types.declareField(owner, "rotation_track", types.pointerTypeOfCode(kTypeQuatTrack), {8});
  types.declareField(owner, "scale_track_count", kTypeInt32, {9});
  types.declareField(owner, "scale_track", vec3Keys, {10});
  types.declareField(owner, "sibling", bonePointer, {11});
  types.declareField(owner, "parent", bonePointer, {12});
  types.declareField(owner, "children", bonePointer, {13});
  types.declareField(owner, "base_matrix", kTypeMat4, {14});
  types.declareField(owner, "matrix", kTypeMat4, {15});
  const TypeCode segments = types.pointerTypeOfCode(kTypeVec2);
  // Each curve takes two places, the count and then the segments. Curve 3, rotation_bezier_x, has
  // its count at 16 + 6 = 22 and its segments at 23; the last curve, 9, ends at 35.
  for (int32_t curve = 0; curve < kBoneCurveCount; ++curve) {
    const std::string name = kCurveNames[curve];
    types.declareField(owner, name + "_count", kTypeInt32, {kFirstCurveField + 2 * curve});
    types.declareField(owner, name, segments, {kFirstCurveField + 2 * curve + 1});
  }
  // This binder is made without an owner because typeof and aS are global functions. Both value
  // types bind the same two names, and the natives differ in the record type they take.
  NativeBinder bind(types);
  bind.global<&boneTypeOf>("typeof");
  bind.global<&boneAssign>("aS");
  return cache.keep(types, owner);
}

TypeDescriptor* declareBoneWeight(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeBoneWeight);
  if (owner == nullptr) return nullptr;
  // The numbers are places in the record, not byte offsets: weight is 1 although index takes only
  // two bytes before any padding.
  types.declareField(owner, "index", kTypeUint16, {0});
  types.declareField(owner, "weight", kTypeReal32, {1});
  types.declareField(owner, "next", types.pointerTypeOfCode(kTypeBoneWeight), {2});
  NativeBinder bind(types);
  bind.global<&boneWeightTypeOf>("typeof");
  bind.global<&boneWeightAssign>("aS");
  return cache.keep(types, owner);
}

const DeclarerRegistrar boneRegistrar("bone", declareBone);
const DeclarerRegistrar boneWeightRegistrar("bone_weight", declareBoneWeight);

}  // namespace
}  // namespace quarix
