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

// The affine part of a matrix, as the vertex loop applies it: rows of the
// 3x3 part and the translation (the matrices transform column vectors).
struct Affine {
  float r[3][3];
  float t[3];
};

Affine affineOf(const Mat4& m) {
  Affine a{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) a.r[row][column] = m.m[column * 4 + row];
    a.t[row] = m.m[12 + row];
  }
  return a;
}

// a += w * b, every element.
void addScaled(Affine& a, const Affine& b, float w) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) a.r[row][column] += w * b.r[row][column];
    a.t[row] += w * b.t[row];
  }
}

Vec3 direction(const Affine& a, const Vec3& v) {
  return {a.r[0][0] * v.x + a.r[0][1] * v.y + a.r[0][2] * v.z, a.r[1][0] * v.x + a.r[1][1] * v.y + a.r[1][2] * v.z,
          a.r[2][0] * v.x + a.r[2][1] * v.y + a.r[2][2] * v.z};
}

Vec3 point(const Affine& a, const Vec3& v) {
  const Vec3 d = direction(a, v);
  return {d.x + a.t[0], d.y + a.t[1], d.z + a.t[2]};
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
  // A weight naming a bone without a matrix (no bone names, or no bind
  // motion) counts as the identity.
  std::vector<Affine> affines;
  affines.reserve(boneMatrices.size());
  for (const Mat4& matrix : boneMatrices) affines.push_back(affineOf(matrix));
  const Affine identity = affineOf(identityMatrix());
  const auto matrixOf = [&](uint16_t bone) -> const Affine& { return bone < affines.size() ? affines[bone] : identity; };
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
      // Transforming by each bone and summing the weighted results is
      // transforming by the weighted sum of the bones' matrices.
      Affine m{};
      bool placed = true;
      if (head->next == nullptr) {
        m = matrixOf(head->bone);
      } else {
        float total = 0.0f;
        for (const BoneWeightLayout* w = head; w != nullptr; w = w->next) {
          addScaled(m, matrixOf(w->bone), w->weight);
          total += w->weight;
        }
        // Weights summing to 0 say nothing about the place: the rest
        // position stays (dividing would make it NaN). Directions are
        // summed, not divided.
        placed = total != 0.0f && std::isfinite(total);
        if (placed) {
          const Vec3 p = point(m, in.position);
          out.position = {p.x / total, p.y / total, p.z / total};
        }
      }
      if (head->next == nullptr) out.position = point(m, in.position);
      if (!placed) out.position = in.position;
      out.normal = direction(m, in.normal);
      if (withTangents) out.tangent = direction(m, in.tangent);
      if (withBinormals) out.binormal = direction(m, in.binormal);
      out.texcoord0 = in.texcoord0;
      out.diffuse = in.diffuse;
    }
  }
  return 0;
}

}  // namespace quarix
