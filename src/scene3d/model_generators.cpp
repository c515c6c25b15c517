// The primitives' generators: boxes, spheres, tori, cone frustums and gears.
#include "scene3d/model_generators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "scene3d/model_builder.h"
#include "support/log.h"

namespace quarix {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

int32_t clamped(const char* caller, const char* what, int32_t count, int32_t limit = kMaxTessellation) {
  if (count <= limit) return count;
  logPrintf(kLogWarning, "%s: %s %d is above %d; %d is used", caller, what, count, limit, limit);
  return limit;
}

// Infinite or NaN sizes would pass the tests below (or fail them only by
// chance) and give a model of NaN positions: refused with a log line.
bool finiteArguments(const char* caller, std::initializer_list<float> values) {
  for (float value : values) {
    if (!std::isfinite(value)) {
      logPrintf(kLogWarning, "%s: a size or radius is not a finite number; the model stays empty", caller);
      return false;
    }
  }
  return true;
}

// A gear is 22 triangles a tooth, all in one component once every triangle
// has vertices of its own: more teeth than this would pass 16-bit indices.
constexpr int32_t kMaxGearTeeth = static_cast<int32_t>(kMaxComponentVertices / (22 * 3));

Vertex whiteVertex() {
  Vertex v{};
  v.diffuse = 0xFFFFFFFFu;
  return v;
}

// The corners of the two triangles of one cell of a grid of rows, as
// offsets from the cell's first vertex: 0 itself, 1 the next in its row,
// L the one below it and L + 1 the next after that, L being the row length.
enum Corner { kHere, kNext, kBelow, kBelowNext };
using CellPattern = std::array<Corner, 6>;

// Adds `rowCount` rows of `rowLength` vertices each, made by vertexAt(row,
// column), with two triangles per cell between consecutive rows over the
// first `cells` columns. Rows go into as many components as 16-bit indices
// need; a component's last row is repeated as the next one's first.
void addRowGrid(Model& model, int32_t rowCount, int32_t rowLength, int32_t cells, const CellPattern& pattern,
                const std::function<Vertex(int32_t, int32_t)>& vertexAt) {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  if (rowCount <= 0 || rowLength <= 0) {
    model.addComponent(vertices, indices, kPrimitiveTriangles);
    return;
  }
  const int32_t rowsPerComponent = std::max<int32_t>(2, static_cast<int32_t>(kMaxComponentVertices) / rowLength);
  int32_t first = 0;
  for (;;) {
    const int32_t last = std::min(rowCount - 1, first + rowsPerComponent - 1);
    for (int32_t row = first; row <= last; ++row) {
      for (int32_t column = 0; column < rowLength; ++column) vertices.push_back(vertexAt(row, column));
    }
    for (int32_t row = first; row < last; ++row) {
      for (int32_t column = 0; column < cells; ++column) {
        const auto base = static_cast<uint32_t>((row - first) * rowLength + column);
        for (Corner corner : pattern) {
          const uint32_t offset = corner == kHere ? 0 : corner == kNext ? 1 : corner == kBelow ? rowLength : rowLength + 1;
          indices.push_back(static_cast<uint16_t>(base + offset));
        }
      }
    }
    model.addComponent(vertices, indices, kPrimitiveTriangles);
    if (last >= rowCount - 1) return;
    first = last;
  }
}

// One face of a box: axes u and v carry the grid, w is constant.
struct BoxFace {
  int u, v, w;
  float su, sv, sw;
};
constexpr BoxFace kBoxFaces[6] = {
    {0, 1, 2, 1, 1, 1},  {0, 1, 2, -1, 1, -1}, {2, 1, 0, -1, 1, 1},
    {2, 1, 0, 1, 1, -1}, {0, 2, 1, 1, -1, 1},  {0, 2, 1, 1, 1, -1},
};

float& axis(Vec3& v, int which) { return which == 0 ? v.x : which == 1 ? v.y : v.z; }

// A count of 0 or less has one vertex at the face's start and no steps.
float step(float size, int32_t count) { return count > 0 ? size / static_cast<float>(count) : 0.0f; }
float fraction(int32_t i, int32_t count) { return count > 0 ? static_cast<float>(i) / static_cast<float>(count) : 0.0f; }

// Rings round the y axis (sphere) or the z axis (torus) share this pattern.
constexpr CellPattern kRingPattern = {kHere, kBelow, kNext, kNext, kBelow, kBelowNext};

}  // namespace

void Model::generateBox(float sx, float sy, float sz, int32_t nx, int32_t ny, int32_t nz) {
  clear();
  const char* caller = "Model::generateBox";
  if (!finiteArguments(caller, {sx, sy, sz})) return;
  if (!(sx > 0 && sy > 0 && sz > 0 && ny >= 1)) return;
  const int32_t counts[3] = {clamped(caller, "nx", nx), clamped(caller, "ny", ny), clamped(caller, "nz", nz)};
  const float sizes[3] = {sx, sy, sz};
  for (const BoxFace& face : kBoxFaces) {
    const int32_t nu = counts[face.u];
    const int32_t nv = counts[face.v];
    const float stepU = step(sizes[face.u], nu);
    const float stepV = step(sizes[face.v], nv);
    const int32_t cells = nu > 0 && nv > 0 ? nu : 0;
    addRowGrid(*this, nv + 1, nu + 1, cells, {kHere, kNext, kBelow, kNext, kBelowNext, kBelow},
               [&](int32_t j, int32_t i) {
                 Vertex vertex = whiteVertex();
                 axis(vertex.position, face.u) = face.su * (static_cast<float>(i) * stepU - sizes[face.u] / 2);
                 axis(vertex.position, face.v) = face.sv * (static_cast<float>(j) * stepV - sizes[face.v] / 2);
                 axis(vertex.position, face.w) = face.sw * sizes[face.w] / 2;
                 vertex.texcoord0 = {fraction(i, nu), fraction(j, nv)};
                 return vertex;
               });
  }
  calcFlatNormals();
}

void Model::generateSphere(float rx, float ry, float rz, int32_t nx, int32_t ny) {
  clear();
  if (!finiteArguments("Model::generateSphere", {rx, ry, rz})) return;
  if (!(rx > 0 && ry >= 0 && rz >= 0 && nx >= 4 && ny >= 4)) return;
  nx = clamped("Model::generateSphere", "nx", nx);
  ny = clamped("Model::generateSphere", "ny", ny);
  addRowGrid(*this, ny + 1, nx + 1, nx, kRingPattern, [&](int32_t i, int32_t j) {
    const float phi = -kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(ny);
    // The seam vertex closes the row at the place of the first.
    const float theta = -kPi + static_cast<float>(j == nx ? 0 : j) * 2 * kPi / static_cast<float>(nx);
    const Vec3 unit{std::cos(phi) * std::sin(theta), std::sin(phi), -std::cos(phi) * std::cos(theta)};
    Vertex vertex = whiteVertex();
    vertex.position = {rx * unit.x, ry * unit.y, rz * unit.z};
    vertex.normal = unit;
    vertex.texcoord0 = {j == nx ? 1.0f : fraction(j, nx), fraction(i, ny)};
    return vertex;
  });
}

void Model::generateTorus(float tubeRadius, float ringRadius, int32_t nx, int32_t ny) {
  clear();
  if (!finiteArguments("Model::generateTorus", {tubeRadius, ringRadius})) return;
  if (!(tubeRadius > 0 && ringRadius >= 0 && nx >= 3 && ny >= 3)) return;
  nx = clamped("Model::generateTorus", "nx", nx);
  ny = clamped("Model::generateTorus", "ny", ny);
  addRowGrid(*this, ny + 1, nx + 1, nx, kRingPattern, [&](int32_t i, int32_t j) {
    const float phi = static_cast<float>(i) * 2 * kPi / static_cast<float>(ny);
    const float theta = static_cast<float>(j == nx ? 0 : j) * 2 * kPi / static_cast<float>(nx);
    const float d = ringRadius - tubeRadius * std::cos(theta);
    Vertex vertex = whiteVertex();
    vertex.position = {std::cos(phi) * d, -std::sin(phi) * d, tubeRadius * std::sin(theta)};
    vertex.normal = {-std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), std::sin(theta)};
    vertex.texcoord0 = {j == nx ? 1.0f : fraction(j, nx), fraction(i, ny)};
    return vertex;
  });
}

void Model::generateCone(float height, float radius, int32_t segments, bool sides, bool bottomCap) {
  generateConeFrustum(*this, height, 0.0f, radius, segments, sides, false, bottomCap);
}

void Model::generateCylinder(float height, float radius, int32_t segments, bool sides, bool topCap,
                             bool bottomCap) {
  generateConeFrustum(*this, height, radius, radius, segments, sides, topCap, bottomCap);
}

namespace {

// A cap of `segments` vertices round the y axis at height y, fanned from
// its first vertex; `up` says which way it faces.
void addCap(Model& model, float radius, float y, int32_t segments, bool up) {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  const float s = 2 * kPi / static_cast<float>(segments);
  for (int32_t i = 0; i < segments; ++i) {
    const float a = static_cast<float>(i) * s;
    Vertex vertex = whiteVertex();
    vertex.position = {radius * std::sin(a), y, -radius * std::cos(a)};
    vertex.normal = {0.0f, up ? 1.0f : -1.0f, 0.0f};
    vertex.texcoord0 = {vertex.position.x / radius * 0.5f + 0.5f, vertex.position.z / radius * 0.5f + 0.5f};
    vertices.push_back(vertex);
  }
  for (int32_t i = 2; i < segments; ++i) {
    const auto b = static_cast<uint16_t>(i);
    const auto a = static_cast<uint16_t>(i - 1);
    indices.insert(indices.end(), up ? std::initializer_list<uint16_t>{0, b, a} : std::initializer_list<uint16_t>{0, a, b});
  }
  model.addComponent(vertices, indices, kPrimitiveTriangles);
}

}  // namespace

void generateConeFrustum(Model& model, float height, float topRadius, float bottomRadius, int32_t segments,
                         bool sides, bool topCap, bool bottomCap) {
  model.clear();
  if (!finiteArguments("generateConeFrustum", {height, topRadius, bottomRadius})) return;
  if (!(height > 0 && topRadius >= 0 && bottomRadius >= 0 && segments >= 3)) return;
  segments = clamped("generateConeFrustum", "segments", segments);
  const float s = 2 * kPi / static_cast<float>(segments);
  const float slope = (bottomRadius - topRadius) / height;
  const float length = std::sqrt(1 + slope * slope);
  if (sides) {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    for (const auto& [radius, y, v] : {std::array<float, 3>{topRadius, height / 2, 1.0f},
                                       std::array<float, 3>{bottomRadius, -height / 2, 0.0f}}) {
      for (int32_t i = 0; i <= segments; ++i) {
        const float a = static_cast<float>(i == segments ? 0 : i) * s;
        Vertex vertex = whiteVertex();
        vertex.position = {radius * std::sin(a), y, -radius * std::cos(a)};
        vertex.normal = {std::sin(a) / length, slope / length, -std::cos(a) / length};
        vertex.texcoord0 = {i == segments ? 1.0f : fraction(i, segments), v};
        vertices.push_back(vertex);
      }
    }
    for (int32_t k = 0; k < segments; ++k) {
      const auto n = static_cast<uint16_t>(segments);
      const auto i = static_cast<uint16_t>(k);
      indices.insert(indices.end(), {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + n + 1),
                                     static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + n + 2),
                                     static_cast<uint16_t>(i + n + 1)});
    }
    model.addComponent(vertices, indices, kPrimitiveTriangles);
  }
  if (topCap && topRadius > 0) addCap(model, topRadius, height / 2, segments, true);
  if (bottomCap && bottomRadius > 0) addCap(model, bottomRadius, -height / 2, segments, false);
}

void generateGear(Model& model, float innerRadius, float outerRadius, float width, float toothDepth, int32_t teeth) {
  model.clear();
  if (!finiteArguments("generateGear", {innerRadius, outerRadius, width, toothDepth})) return;
  teeth = clamped("generateGear", "teeth", teeth, kMaxGearTeeth);
  ModelBuilder builder;
  const float r0 = innerRadius;
  const float r1 = outerRadius - toothDepth / 2;
  const float r2 = outerRadius + toothDepth / 2;
  const float da = teeth != 0 ? 2 * kPi / static_cast<float>(teeth) / 4 : 0.0f;
  const float w = width / 2;
  const auto angle = [&](int32_t i) { return teeth != 0 ? static_cast<float>(i) * 2 * kPi / static_cast<float>(teeth) : 0.0f; };
  const auto at = [&](float radius, float a, float z) {
    builder.vertex({radius * std::cos(a), radius * std::sin(a), z}, {0.0f, 0.0f});
  };
  const auto begin = [&](int32_t mode) {
    builder.closePrimitive();
    builder.mode = mode;
  };

  begin(kBuildQuadStrip);  // the front face
  for (int32_t i = 0; i <= teeth; ++i) {
    const float a = angle(i);
    at(r0, a, w);
    at(r1, a, w);
    if (i < teeth) {
      at(r0, a, w);
      at(r1, a + 3 * da, w);
    }
  }
  begin(kBuildQuads);  // the front sides of the teeth
  for (int32_t i = 0; i < teeth; ++i) {
    const float a = angle(i);
    at(r1, a, w);
    at(r2, a + da, w);
    at(r2, a + 2 * da, w);
    at(r1, a + 3 * da, w);
  }
  begin(kBuildQuadStrip);  // the back face
  for (int32_t i = 0; i <= teeth; ++i) {
    const float a = angle(i);
    at(r1, a, -w);
    at(r0, a, -w);
    if (i < teeth) {
      at(r1, a + 3 * da, -w);
      at(r0, a, -w);
    }
  }
  begin(kBuildQuads);  // the back sides of the teeth
  for (int32_t i = 0; i < teeth; ++i) {
    const float a = angle(i);
    at(r1, a + 3 * da, -w);
    at(r2, a + 2 * da, -w);
    at(r2, a + da, -w);
    at(r1, a, -w);
  }
  begin(kBuildQuadStrip);  // the outward faces of the teeth
  for (int32_t i = 0; i < teeth; ++i) {
    const float a = angle(i);
    at(r1, a, w);
    at(r1, a, -w);
    at(r2, a + da, w);
    at(r2, a + da, -w);
    at(r2, a + 2 * da, w);
    at(r2, a + 2 * da, -w);
    at(r1, a + 3 * da, w);
    at(r1, a + 3 * da, -w);
  }
  at(r1, 0.0f, w);
  at(r1, 0.0f, -w);
  begin(kBuildQuadStrip);  // the inside cylinder
  for (int32_t i = 0; i <= teeth; ++i) {
    const float a = angle(i);
    at(r0, a, -w);
    at(r0, a, w);
  }
  builder.closePrimitive();
  builder.commit();

  model.clear();
  model.components = std::move(builder.components);
  model.materials = std::move(builder.materials);
  builder.components.clear();
  builder.materials.clear();
  model.expandIndexedVertices();
  model.calcFlatNormals();
}

}  // namespace quarix
