#pragma once
// What every fill and stroke does to the builder's current material before
// its first vertex.

#include "scene3d/model_builder.h"

namespace quarix {

// Unlit, without depth test or writes, back faces kept, normals left alone;
// texture0 takes the record's renderer texture (none without a record); a
// smoothing group of its own, so that each fill and each stroke becomes a
// batch (and a mesh component) of its own.
void prepareShapeMaterial(ModelBuilder& builder, const TextureRecord* texture);

}  // namespace quarix
