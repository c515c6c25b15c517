#pragma once
// The generators of the primitives that are not members of Model: the cone
// frustum behind cones and cylinders, and the gear, built through a
// ModelBuilder. The members are declared in scene3d/model.h.

#include <cstdint>

#include "scene3d/model.h"

namespace quarix {

// Sides and caps of a frustum of height h (centred on y = 0) between a top
// and a bottom radius: one component each. Empty unless h > 0, both radii
// are at least 0 and there are at least 3 segments; a cap of radius 0 is
// left out.
void generateConeFrustum(Model& model, float height, float topRadius, float bottomRadius, int32_t segments,
                         bool sides, bool topCap, bool bottomCap);
// A gear in the z = 0 plane, `width` thick, every triangle with vertices
// and a flat normal of its own.
void generateGear(Model& model, float innerRadius, float outerRadius, float width, float toothDepth, int32_t teeth);

}  // namespace quarix
