#pragma once
// The named materials that the script class `material` publishes as
// constants: emerald, jade, ..., yellow_rubber.

#include <cstdint>
#include <span>

#include "scene3d/records/material.h"

namespace quarix {

struct MaterialPreset {
  const char* name;
  uint32_t ambient;
  uint32_t diffuse;
  uint32_t specular;
  float shininess;  // as listed; the material stores it times 128
};

// The 24 presets in the order they are declared.
std::span<const MaterialPreset> materialPresets();

// The preset's colours and shininess over an initialised material; every
// other field keeps its value.
void applyMaterialPreset(Material& material, const MaterialPreset& preset);

}  // namespace quarix
