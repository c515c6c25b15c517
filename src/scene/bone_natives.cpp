/*
 * Gives the value types bone and bone_weight their type names and their assignment, which copies
 * the whole record once operandsPresent has accepted both operands and otherwise leaves the target
 * unchanged.
 */
#include "scene/bone_natives.h"

#include "objects/values/value_types.h"

namespace quarix {

ScriptString* boneTypeOf(const Bone*) { return scriptStringFromStdString("bone"); }

void boneAssign(Bone* target, const Bone* source) {
  if (!operandsPresent("aS", target, source)) return;
  *target = *source;
}

ScriptString* boneWeightTypeOf(const BoneWeightLayout*) { return scriptStringFromStdString("bone_weight"); }

void boneWeightAssign(BoneWeightLayout* target, const BoneWeightLayout* source) {
  if (!operandsPresent("aS", target, source)) return;
  *target = *source;
}

}  // namespace quarix
