/*
 * Turns a flattened point list into unlit white line components on a visual object. One visitor
 * decides which neighbouring points are joined, and counting, splitting and index writing all go
 * through it, so sizes and contents agree. A list that fits one component maps point i to vertex
 * i; a longer one is cut into pieces, each numbering its vertices from 0.
 */
#include "shapes/path_line_mesh.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "scene/visobj_natives.h"
#include "scene3d/mesh_components.h"
#include "scene3d/model.h"
#include "support/log.h"

namespace quarix {
namespace {

// One component's share: the points it holds, by position in the list, and
// its segments as pairs of its own vertex positions.
struct LinePiece {
  std::vector<uint32_t> pointsHeld;
  std::vector<uint16_t> indices;
};

// The segments in drawing order, as pairs of point positions.
template <typename Visit>
void forEachSegment(const PathPointList& points, bool closed, Visit visit) {
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i].connected != 0) visit(static_cast<uint32_t>(i - 1), static_cast<uint32_t>(i));
  }
  if (closed && !points.empty() && points.front().connected != 0) {
    visit(static_cast<uint32_t>(points.size() - 1), 0u);
  }
}

void setLineMaterial(MeshComponent& component) {
  component.material.lighting = false;
  component.material.zbuffer = false;
  component.material.zwriteEnable = false;
  component.material.diffuse = 0xFFFFFFFFu;
}

void setVertex(Vertex& vertex, const PathPoint& point, bool thirdIsZ) {
  vertex.position = {point.x, point.y, thirdIsZ ? point.w : 0.0f};
  vertex.texcoord0 = {0.0f, 0.0f};
}

void buildSingle(VisobjRecord* object, const PathPointList& points, bool closed, bool thirdIsZ) {
  // The component has to be sized before it is filled, so the segments are walked twice. Four
  // points with all but the first connected, not closed, give 3 segments and 6 indices.
  size_t segments = 0;
  forEachSegment(points, closed, [&](uint32_t, uint32_t) { ++segments; });
  MeshComponent* component = visobjOwnSingleComponent(object, kPrimitiveLines, static_cast<int32_t>(points.size()),
                                                      static_cast<int32_t>(2 * segments));
  if (component == nullptr) return;
  setLineMaterial(*component);
  for (size_t i = 0; i < points.size(); ++i) setVertex(component->vertices[i], points[i], thirdIsZ);
  uint16_t* index = component->indices;
  forEachSegment(points, closed, [&](uint32_t a, uint32_t b) {
    *index++ = static_cast<uint16_t>(a);
    *index++ = static_cast<uint16_t>(b);
  });
}

std::vector<LinePiece> splitIntoPieces(const PathPointList& points, bool closed) {
  // Starting with one piece keeps back() valid for the first segment and the array size above zero
  // when no points are joined.
  std::vector<LinePiece> pieces(1);
  // Gives the point's position within the piece, reusing only the last held vertex. Consecutive
  // segments thus share a vertex, while a closing segment stores point 0 again.
  const auto local = [](LinePiece& piece, uint32_t point) {
    if (piece.pointsHeld.empty() || piece.pointsHeld.back() != point) piece.pointsHeld.push_back(point);
    return static_cast<uint16_t>(piece.pointsHeld.size() - 1);
  };
  forEachSegment(points, closed, [&](uint32_t a, uint32_t b) {
    LinePiece* piece = &pieces.back();
    // The end point needs a place, and the start point too unless it is the last one held. With
    // 65535 points held, a continuing segment still fits, but one starting a new contour needs
    // 65537 and opens a new piece.
    const size_t needed = (piece->pointsHeld.empty() || piece->pointsHeld.back() != a ? 1 : 0) + 1;
    if (piece->pointsHeld.size() + needed > kMaxComponentVertices) piece = &pieces.emplace_back();
    const uint16_t first = local(*piece, a);
    const uint16_t second = local(*piece, b);
    piece->indices.insert(piece->indices.end(), {first, second});
  });
  return pieces;
}

void buildSplit(VisobjRecord* object, const PathPointList& points, bool closed, bool thirdIsZ) {
  const std::vector<LinePiece> pieces = splitIntoPieces(points, closed);
  visobjReleaseMeshComponents(object);
  auto** array = static_cast<MeshComponent**>(std::calloc(pieces.size(), sizeof(MeshComponent*)));
  if (array == nullptr) {
    logPrintf(kLogError, "buildPathLines: out of memory for %zu components", pieces.size());
    return;
  }
  object->meshComponents = array;
  object->ownsMeshComponents = true;
  for (const LinePiece& piece : pieces) {
    MeshComponent* component = createMeshComponent(kPrimitiveLines, static_cast<int32_t>(piece.pointsHeld.size()),
                                                   static_cast<int32_t>(piece.indices.size()));
    // The count rises only after a component is filled, so stopping here leaves no null entry
    // counted.
    if (component == nullptr) break;
    setLineMaterial(*component);
    for (size_t i = 0; i < piece.pointsHeld.size(); ++i) {
      setVertex(component->vertices[i], points[piece.pointsHeld[i]], thirdIsZ);
    }
    std::copy(piece.indices.begin(), piece.indices.end(), component->indices);
    array[object->meshComponentCount++] = component;
  }
}

}  // namespace

void buildPathLines(VisobjRecord* object, const PathPointList& points, bool closed, bool thirdIsZ) {
  if (object == nullptr) return;
  if (points.size() <= kMaxComponentVertices) {
    buildSingle(object, points, closed, thirdIsZ);
  } else {
    buildSplit(object, points, closed, thirdIsZ);
  }
}

}  // namespace quarix
