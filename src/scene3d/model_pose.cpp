// Skinning: a model copy posed from its source by a bind motion and the
// current motion.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "objects/values/matrix_ops.h"
#include "scene3d/model.h"
#include "scene3d/motion.h"
#include "script/record_layouts.h"
#include "script/script_string.h"
#include "support/log.h"

namespace quarix {

namespace {

Mat4 identityMatrix() {
  Mat4 m{};
  mat4::setIdentity(m);
  return m;
}

// The inverse of a rigid transform: the transposed rotation, and the
// translation taken back through it.
Mat4 rigidInverse(const Mat4& b) {
  Mat4 inverse = identityMatrix();
  inverse.identity = false;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverse.m[c * 4 + r] = b.m[r * 4 + c];
  }
  Vec3 t{-b.m[12], -b.m[13], -b.m[14]};
  mat4::transformVector(inverse, t);
  inverse.m[12] = t.x;
  inverse.m[13] = t.y;
  inverse.m[14] = t.z;
  return inverse;
}

const Bone* lookUp(const Motion& motion, std::u16string_view name) {
  const auto found = motion.bonesByName.find(name);
  return found != motion.bonesByName.end() ? found->second : nullptr;
}

// The motion's bone for a bind bone: the one of its name, else the nearest
// ancestor's (its parent's name first, then the grandparent's...). The walk
// is bounded by the bind motion's bone count, so damaged links end it.
const Bone* currentBone(const Motion& motion, const Motion& bind, const Bone& bindBone) {
  if (const Bone* same = lookUp(motion, stringView(bindBone.name))) return same;
  size_t steps = 0;
  for (const Bone* walk = &bindBone; walk != nullptr && steps <= bind.bones.size(); walk = walk->parent, ++steps) {
    if (isEmptyString(walk->parentName)) continue;
    if (const Bone* found = lookUp(motion, stringView(walk->parentName))) return found;
  }
  return nullptr;
}

// The matrix that takes a rest-pose point to its posed place: through the
// inverse rest pose, then the transform, then the bone's current matrix.
Mat4 skinningMatrix(const Mat4& inverseRest, const Mat4& transform, const Mat4& current) {
  Mat4 a = inverseRest;
  Mat4 t = transform;
  Mat4 c = current;
  Mat4 tI{};
  mat4::product(t, a, tI);
  Mat4 result{};
  mat4::product(c, tI, result);
  return result;
}

struct Frame {
  Vec3 position, normal, tangent, binormal;
};

void add(Vec3& sum, const Vec3& v, float w) {
  sum.x += w * v.x;
  sum.y += w * v.y;
  sum.z += w * v.z;
}

}  // namespace

int Model::pose(const Model& source, const Motion* bind, const Motion* motion, const Mat4& transform,
                bool withTangents, bool withBinormals) {
  if (components.size() != source.components.size()) return -1;
  boneMatrices.clear();
  if (bind != nullptr && motion != nullptr) {
    boneMatrices.reserve(source.boneNames.size());
    for (const std::u16string& name : source.boneNames) {
      const Bone* bindBone = lookUp(*bind, name);
      const Bone* found = bindBone != nullptr ? currentBone(*motion, *bind, *bindBone) : nullptr;
      if (found == nullptr) {
        boneMatrices.push_back(identityMatrix());
        continue;
      }
      boneMatrices.push_back(skinningMatrix(rigidInverse(bindBone->baseMatrix), transform, found->matrix));
    }
  }
  const bool skinned = motion != nullptr && motion->root != nullptr && motion->kind != kMotionUnset && motion->kind != 1;
  const Mat4 identity = identityMatrix();
  for (size_t i = 0; i < components.size(); ++i) {
    const MeshComponent* s = source.components[i];
    MeshComponent* d = components[i];
    if (s == nullptr || d == nullptr || s->vertexCount != d->vertexCount) return -1;
    const auto borrowed = std::find(borrowedVertices_.begin(), borrowedVertices_.end(), d);
    if (!skinned) {
      if (borrowed != borrowedVertices_.end() && d->vertices == s->vertices) continue;
      if (borrowed == borrowedVertices_.end()) {
        std::free(d->vertices);
        borrowedVertices_.push_back(d);
      }
      d->vertices = s->vertices;
      continue;
    }
    if (borrowed != borrowedVertices_.end()) {
      auto* own = static_cast<Vertex*>(std::calloc(static_cast<size_t>(d->vertexCount) + 1, sizeof(Vertex)));
      if (own == nullptr) {
        logPrintf(kLogError, "Model::pose: out of memory for %d vertices", d->vertexCount);
        return -1;
      }
      d->vertices = own;
      borrowedVertices_.erase(borrowed);
    }
    const auto* heads = static_cast<BoneWeightLayout* const*>(s->boneWeights);
    for (int32_t v = 0; v < s->vertexCount; ++v) {
      const Vertex& in = s->vertices[v];
      Vertex& out = d->vertices[v];
      const BoneWeightLayout* head = heads != nullptr ? heads[v] : nullptr;
      if (head == nullptr) {
        out = in;
        continue;
      }
      // A weight naming a bone without a matrix (no bone names, or no bind
      // motion) counts as the identity.
      const auto matrixOf = [&](uint16_t bone) -> const Mat4& {
        return bone < boneMatrices.size() ? boneMatrices[bone] : identity;
      };
      Frame frame{in.position, in.normal, in.tangent, in.binormal};
      const auto transformFrame = [&](const Mat4& m, Frame& f) {
        mat4::transformPoint(m, f.position);
        mat4::transformVector(m, f.normal);
        if (withTangents) mat4::transformVector(m, f.tangent);
        if (withBinormals) mat4::transformVector(m, f.binormal);
      };
      if (head->next == nullptr) {
        transformFrame(matrixOf(head->bone), frame);
      } else {
        Frame sum{};
        float total = 0.0f;
        for (const BoneWeightLayout* w = head; w != nullptr; w = w->next) {
          Frame one{in.position, in.normal, in.tangent, in.binormal};
          transformFrame(matrixOf(w->bone), one);
          add(sum.position, one.position, w->weight);
          add(sum.normal, one.normal, w->weight);
          add(sum.tangent, one.tangent, w->weight);
          add(sum.binormal, one.binormal, w->weight);
          total += w->weight;
        }
        // Weights summing to 0 say nothing about the place: the rest
        // position stays (dividing would make it NaN).
        if (total != 0.0f && std::isfinite(total)) {
          frame.position = {sum.position.x / total, sum.position.y / total, sum.position.z / total};
        }
        frame.normal = sum.normal;
        frame.tangent = sum.tangent;
        frame.binormal = sum.binormal;
      }
      out.position = frame.position;
      out.normal = frame.normal;
      if (withTangents) out.tangent = frame.tangent;
      if (withBinormals) out.binormal = frame.binormal;
      out.texcoord0 = in.texcoord0;
      out.diffuse = in.diffuse;
    }
  }
  return 0;
}

}  // namespace quarix
