#pragma once
// "typeof" and the assignment operators of the value types `bone` and
// `bone_weight`.

#include "scene3d/bone.h"
#include "script/script_string.h"

namespace quarix {

ScriptString* boneTypeOf(const Bone* bone);                                  // "bone"
// The whole record: names, key tracks, links and curves are shared.
void boneAssign(Bone* target, const Bone* source);                           // "aS"
ScriptString* boneWeightTypeOf(const BoneWeightLayout* weight);              // "bone_weight"
void boneWeightAssign(BoneWeightLayout* target, const BoneWeightLayout* source);  // "aS"

}  // namespace quarix
