#pragma once
// An immediate-mode geometry builder: callers set the current colour, normal
// and material, choose a primitive mode and feed vertices one at a time; the
// builder gathers indexed point, line and triangle lists into batches by
// primitive class and material, and commit() turns every batch into a mesh
// component of the builder itself (it is a Model). Text, vector shapes,
// paths and the gear primitive build through it.

#include <cstdint>
#include <vector>

#include "scene3d/model.h"
#include "scene3d/model_builder_batch.h"

namespace quarix {

// The builder's primitive modes (not the mesh primitive numbering).
enum BuilderMode : int32_t {
  kBuildPoints = 0,
  kBuildLines = 1,
  kBuildLineStrip = 2,
  kBuildLineLoop = 3,
  kBuildTriangles = 4,
  kBuildTriangleStrip = 5,
  kBuildTriangleFan = 6,
  kBuildQuads = 7,
  kBuildQuadStrip = 8,
  kBuildPolygon = 9,
};

// A batch holds at most this many vertices, so that its indices fit in 16
// bits with room to spare.
inline constexpr size_t kBatchVertexLimit = 65535;

class ModelBuilder : public Model {
public:
  ModelBuilder();
  ~ModelBuilder() override = default;

  // Finishes the pending primitive: closes a line loop or polygon, drops an
  // unfinished line, triangle or quad. Call it before changing the mode.
  void closePrimitive();
  void beginQuads();
  // Adds one vertex with the current vertex's other fields.
  void vertex(const Vec3& position, const Vec2& texcoord);
  // A new smoothing group asks for a batch of its own.
  void setSmoothingGroup(int32_t group);
  // The current material's diffuse colour (0xRRGGBBAA) and texture0's
  // renderer texture (null for none); each marks the material changed only
  // when it differs.
  void setDiffuseColor(uint32_t colour);
  void setTexture(Texture* texture);
  // Every batch becomes a component of this model, carrying the batch's
  // material; the batches stay, empty. The pending primitive is not closed.
  void commit();

  // Fields the callers drive. After changing the current material, or the
  // mode to one of another class, set materialChanged: a batch is chosen
  // only then (or when the current batch is full).
  Vertex currentVertex{};
  Material currentMaterial;
  bool materialChanged = true;
  int32_t mode = kBuildTriangles;
  int32_t snap = 0;  // 0 none, 1 to the nearest integer, 2 to the nearest integer + 0.5

private:
  void selectBatch();
  // The current batch is full: the primitive goes on in a new batch.
  void continueInNewBatch();
  BuilderBatch& batch() { return batches_[static_cast<size_t>(currentBatch_)]; }
  void emit(uint16_t a, uint16_t b) { batch().indices.insert(batch().indices.end(), {a, b}); }
  void emit(uint16_t a, uint16_t b, uint16_t c) { batch().indices.insert(batch().indices.end(), {a, b, c}); }
  void emitForMode();
  // A line loop's segments between its pending vertices, without the one
  // that closes it.
  void emitLoopSegments();

  std::vector<BuilderBatch> batches_;
  int32_t currentBatch_ = -1;  // an index into batches_, -1 for none
  std::vector<uint16_t> pending_;
  // The loop goes on from a full batch: pending starts with its first
  // vertex and the last one before the change, which no segment joins.
  bool loopCarried_ = false;
};

}  // namespace quarix
