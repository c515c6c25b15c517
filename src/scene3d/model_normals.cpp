// Flat and smooth normals with tangent frames for every component of a model.
#include "scene3d/model_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "scene3d/model.h"
#include "support/log.h"

namespace quarix {
namespace {

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float s, const Vec3& v) { return {s * v.x, s * v.y, s * v.z}; }
float length(const Vec3& v) { return std::sqrt(vec3::dot(v, v)); }

// Calls visit(i0, i1, i2) for each triangle: the indices three at a time,
// or the vertices three at a time when the component has no indices.
// Triangles with an index past the vertices are skipped and counted.
template <typename Visit>
int32_t forEachTriangle(const MeshComponent& component, Visit&& visit) {
  int32_t skipped = 0;
  if (component.vertices == nullptr || component.vertexCount <= 0) return skipped;
  if (component.indices != nullptr && component.indexCount > 0) {
    for (int32_t k = 0; k + 2 < component.indexCount; k += 3) {
      const int32_t i0 = component.indices[k], i1 = component.indices[k + 1], i2 = component.indices[k + 2];
      if (std::max({i0, i1, i2}) >= component.vertexCount) {
        ++skipped;
        continue;
      }
      visit(i0, i1, i2);
    }
  } else {
    for (int32_t k = 0; k + 2 < component.vertexCount; k += 3) visit(k, k + 1, k + 2);
  }
  return skipped;
}

void logSkipped(const char* call, int32_t skipped) {
  if (skipped > 0) logPrintf(kLogError, "%s: %d triangles with an index past their vertices skipped", call, skipped);
}

struct FaceFrame {
  Vec3 normal;    // normalised unless zero
  Vec3 tangent;   // scaled by the texture-space factor, not normalised
  Vec3 binormal;  // likewise
};

FaceFrame faceFrame(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
  const Vec3 &p0 = v0.position, &p1 = v1.position, &p2 = v2.position;
  FaceFrame frame;
  frame.normal = vec3::cross(p0 - p1, p1 - p2);
  vec3::normalize(frame.normal);
  const Vec3 e1 = p1 - p0, e2 = p2 - p0;
  const float du1 = v1.texcoord0.x - v0.texcoord0.x, dv1 = v1.texcoord0.y - v0.texcoord0.y;
  const float du2 = v2.texcoord0.x - v0.texcoord0.x, dv2 = v2.texcoord0.y - v0.texcoord0.y;
  const float d = du1 * dv2 - dv1 * du2;
  // Texture coordinates without area (all equal, or in a line) give no
  // direction of their own: the edges are taken as they are.
  const float r = std::fabs(d) <= 0.0001f ? 1.0f : 1.0f / d;
  frame.tangent = r * (dv2 * e1 - dv1 * e2);
  frame.binormal = r * (du1 * e2 - du2 * e1);
  return frame;
}

void writeFrame(Vertex& vertex, const Vec3& normal, const Vec3& tangent, const Vec3& binormal) {
  vertex.normal = normal;
  vertex.tangent = tangent;
  vertex.binormal = binormal;
}

// An order-preserving integer image of a coordinate; 0 and -0 meet, so that
// equal positions get equal keys.
uint32_t sortKey(float coordinate) {
  const auto bits = std::bit_cast<uint32_t>(coordinate + 0.0f);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// The group of each vertex: vertices at the same position share one.
std::vector<int32_t> positionGroups(const MeshComponent& component, int32_t* groupCount) {
  struct Record {
    uint32_t x, y, z;
    int32_t vertex;
  };
  const auto count = static_cast<size_t>(component.vertexCount);
  std::vector<Record> records(count);
  for (size_t i = 0; i < count; ++i) {
    const Vec3& p = component.vertices[i].position;
    records[i] = {sortKey(p.x), sortKey(p.y), sortKey(p.z), static_cast<int32_t>(i)};
  }
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  });
  std::vector<int32_t> groups(count);
  int32_t group = -1;
  const Record* opener = nullptr;
  for (const Record& record : records) {
    if (opener == nullptr || record.x != opener->x || record.y != opener->y || record.z != opener->z) {
      opener = &record;
      ++group;
    }
    groups[static_cast<size_t>(record.vertex)] = group;
  }
  *groupCount = group + 1;
  return groups;
}

}  // namespace

void orthonormalizeTangentFrame(const Vec3& n, Vec3& t, Vec3& b) {
  // Gram-Schmidt against n, then against the unit t, so that the three end
  // up perpendicular even when t was not perpendicular to n to begin with.
  t = t - vec3::dot(n, t) * n;
  vec3::normalize(t);
  b = b - vec3::dot(n, b) * n - vec3::dot(t, b) * t;
  vec3::normalize(b);
  const float tangentLength = length(t), binormalLength = length(b);
  if (tangentLength > 0.001f && binormalLength > 0.001f) {
    if (vec3::dot(t, b) > 0.999f) b = vec3::cross(n, t);
    return;
  }
  if (tangentLength > 0.5f) {  // only the binormal collapsed
    b = vec3::cross(n, t);
  } else if (binormalLength > 0.5f) {
    t = vec3::cross(b, n);
  } else {
    // Both collapsed: an axis that is not parallel to n. Compared by size,
    // so that a normal along -x does not pick the x axis itself.
    const Vec3 axis = std::fabs(n.y) <= std::fabs(n.x) ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
    t = vec3::cross(n, axis);
    b = vec3::cross(n, t);
  }
}

int Model::calcFlatNormals() {
  int32_t skipped = 0;
  for (MeshComponent* component : components) {
    if (component == nullptr) continue;
    Vertex* vertices = component->vertices;
    skipped += forEachTriangle(*component, [&](int32_t i0, int32_t i1, int32_t i2) {
      FaceFrame frame = faceFrame(vertices[i0], vertices[i1], vertices[i2]);
      vec3::normalize(frame.tangent);
      vec3::normalize(frame.binormal);
      orthonormalizeTangentFrame(frame.normal, frame.tangent, frame.binormal);
      for (int32_t corner : {i0, i1, i2}) writeFrame(vertices[corner], frame.normal, frame.tangent, frame.binormal);
    });
  }
  logSkipped("Model::calcFlatNormals", skipped);
  return 0;
}

int Model::calcSmoothNormals() {
  int32_t skipped = 0;
  for (MeshComponent* component : components) {
    if (component == nullptr || component->vertices == nullptr || component->vertexCount <= 0) continue;
    int32_t groupCount = 0;
    const std::vector<int32_t> groups = positionGroups(*component, &groupCount);
    std::vector<FaceFrame> sums(static_cast<size_t>(groupCount), FaceFrame{});
    Vertex* vertices = component->vertices;
    skipped += forEachTriangle(*component, [&](int32_t i0, int32_t i1, int32_t i2) {
      const FaceFrame frame = faceFrame(vertices[i0], vertices[i1], vertices[i2]);
      for (int32_t corner : {i0, i1, i2}) {
        FaceFrame& sum = sums[static_cast<size_t>(groups[static_cast<size_t>(corner)])];
        sum.normal = sum.normal + frame.normal;
        sum.tangent = sum.tangent + frame.tangent;
        sum.binormal = sum.binormal + frame.binormal;
      }
    });
    for (FaceFrame& sum : sums) {
      vec3::normalize(sum.normal);
      vec3::normalize(sum.tangent);
      vec3::normalize(sum.binormal);
      orthonormalizeTangentFrame(sum.normal, sum.tangent, sum.binormal);
    }
    for (int32_t i = 0; i < component->vertexCount; ++i) {
      const FaceFrame& frame = sums[static_cast<size_t>(groups[static_cast<size_t>(i)])];
      writeFrame(vertices[i], frame.normal, frame.tangent, frame.binormal);
    }
  }
  logSkipped("Model::calcSmoothNormals", skipped);
  return 0;
}

}  // namespace quarix
