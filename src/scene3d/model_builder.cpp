#include "scene3d/model_builder.h"

#include <cmath>

namespace quarix {
namespace {

float snapped(float coordinate, int32_t snap) {
  if (snap == 1) return std::floor(coordinate + 0.5f);
  if (snap == 2) return std::floor(coordinate + 0.5f) + 0.5f;
  return coordinate;
}

}  // namespace

ModelBuilder::ModelBuilder() {
  currentVertex.diffuse = 0xFFFFFFFF;
  initMaterial(currentMaterial);
}

void ModelBuilder::selectBatch() {
  const int32_t primitiveClass = batchClassOfMode(mode);
  for (size_t i = 0; i < batches_.size(); ++i) {
    const BuilderBatch& candidate = batches_[i];
    if (!candidate.closed && candidate.primitiveClass == primitiveClass &&
        sameBatchMaterial(candidate.material, currentMaterial)) {
      currentBatch_ = static_cast<int32_t>(i);
      return;
    }
  }
  BuilderBatch& made = batches_.emplace_back();
  made.primitiveClass = primitiveClass;
  copyMaterial(made.material, currentMaterial);
  currentBatch_ = static_cast<int32_t>(batches_.size() - 1);
}

void ModelBuilder::continueInNewBatch() {
  // What the primitive needs to go on: a partial line, triangle or quad, or
  // the strip's or fan's last two; a loop or polygon only its first and last
  // vertex (the part so far is finished in the full batch). Points need
  // nothing.
  std::vector<Vertex> carried;
  const auto carry = [&](uint16_t index) { carried.push_back(batch().vertices[index]); };
  const bool loop = mode == kBuildLineLoop;
  switch (mode) {
    case kBuildLineLoop:
    case kBuildPolygon:
      if (!pending_.empty()) carry(pending_.front());
      if (pending_.size() > 1) carry(pending_.back());
      break;
    case kBuildLines:
    case kBuildLineStrip:
    case kBuildTriangles:
    case kBuildTriangleStrip:
    case kBuildTriangleFan:
    case kBuildQuads:
    case kBuildQuadStrip:
      for (uint16_t index : pending_) carry(index);
      break;
    default:
      break;
  }
  if (loop) {
    // The segments so far, without the closing one: the loop is closed in
    // the batch where it ends.
    emitLoopSegments();
    pending_.clear();
    loopCarried_ = false;
  } else {
    closePrimitive();
  }
  // A batch selected again must have room for the carried vertices and the
  // new one; a fresh batch always has.
  do {
    batch().closed = true;
    selectBatch();
  } while (batch().vertices.size() + carried.size() + 1 > kBatchVertexLimit);
  for (const Vertex& vertex : carried) {
    batch().vertices.push_back(vertex);
    pending_.push_back(static_cast<uint16_t>(batch().vertices.size() - 1));
  }
  loopCarried_ = loop && carried.size() == 2;
}

void ModelBuilder::vertex(const Vec3& position, const Vec2& texcoord) {
  if (materialChanged || currentBatch_ < 0) {
    closePrimitive();
    selectBatch();
    materialChanged = false;
  }
  // Checked after a material change too: the batch selected may already be
  // full, and an index must never wrap.
  if (batch().vertices.size() >= kBatchVertexLimit) continueInNewBatch();
  currentVertex.position = {snapped(position.x, snap), snapped(position.y, snap), snapped(position.z, snap)};
  currentVertex.texcoord0 = texcoord;
  batch().vertices.push_back(currentVertex);
  pending_.push_back(static_cast<uint16_t>(batch().vertices.size() - 1));
  emitForMode();
}

void ModelBuilder::emitForMode() {
  const size_t n = pending_.size();
  const auto p = [this](size_t i) { return pending_[i]; };
  const auto keep = [this](uint16_t a, uint16_t b) { pending_.assign({a, b}); };
  switch (mode) {
    case kBuildPoints:
      batch().indices.push_back(p(0));
      pending_.clear();
      break;
    case kBuildLines:
      if (n == 2) {
        emit(p(0), p(1));
        pending_.clear();
      }
      break;
    case kBuildLineStrip:
      if (n == 2) {
        emit(p(0), p(1));
        pending_.assign({p(1)});
      }
      break;
    case kBuildTriangles:
      if (n == 3) {
        emit(p(0), p(1), p(2));
        pending_.clear();
      }
      break;
    case kBuildTriangleStrip:
      if (n == 3) {
        emit(p(0), p(1), p(2));
        keep(p(1), p(2));
      }
      break;
    case kBuildTriangleFan:
      if (n == 3) {
        emit(p(0), p(1), p(2));
        keep(p(0), p(2));
      }
      break;
    case kBuildQuads:
      if (n == 4) {
        emit(p(0), p(1), p(2));
        emit(p(0), p(2), p(3));
        pending_.clear();
      }
      break;
    case kBuildQuadStrip:
      if (n == 4) {
        emit(p(0), p(1), p(2));
        emit(p(1), p(3), p(2));
        keep(p(2), p(3));
      }
      break;
    default:  // line loops and polygons wait for closePrimitive
      break;
  }
}

void ModelBuilder::emitLoopSegments() {
  for (size_t i = loopCarried_ ? 1 : 0; i + 1 < pending_.size(); ++i) emit(pending_[i], pending_[i + 1]);
}

void ModelBuilder::closePrimitive() {
  const size_t n = pending_.size();
  if (currentBatch_ >= 0 && n > 0) {
    if (mode == kBuildLineLoop) {
      emitLoopSegments();
      emit(pending_[n - 1], pending_[0]);
    } else if (mode == kBuildPolygon) {
      for (size_t i = 2; i < n; ++i) emit(pending_[0], pending_[i - 1], pending_[i]);
    }
  }
  pending_.clear();
  loopCarried_ = false;
}

void ModelBuilder::beginQuads() {
  closePrimitive();
  mode = kBuildQuads;
}

void ModelBuilder::setSmoothingGroup(int32_t group) {
  if (group == currentMaterial.smoothingGroup) return;
  currentMaterial.smoothingGroup = group;
  materialChanged = true;
}

void ModelBuilder::setDiffuseColor(uint32_t colour) {
  if (colour == currentMaterial.diffuse) return;
  currentMaterial.diffuse = colour;
  materialChanged = true;
}

void ModelBuilder::setTexture(Texture* texture) {
  if (texture == currentMaterial.texture[0].texture) return;
  currentMaterial.texture[0].texture = texture;
  materialChanged = true;
}

void ModelBuilder::commit() {
  for (size_t i = 0; i < batches_.size(); ++i) {
    currentBatch_ = static_cast<int32_t>(i);
    BuilderBatch& source = batches_[i];
    if (MeshComponent* component = addComponent(source.vertices, source.indices, source.primitiveClass)) {
      copyMaterial(component->material, source.material);
    }
    // The builder usually stays its owner's model: its components hold the
    // geometry now, so the batches give their storage back.
    std::vector<Vertex>().swap(source.vertices);
    std::vector<uint16_t>().swap(source.indices);
  }
  // The pending vertices went with their batch: an unfinished primitive is
  // dropped rather than joined to vertices that are no longer there.
  pending_.clear();
  loopCarried_ = false;
}

}  // namespace quarix
