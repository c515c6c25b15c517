#pragma once
// What the script classes `material` and `mesh_component` do to their
// records: the material's constructor, the two assignment operators, the
// preset records and "typeof".

#include <cstdint>

#include "scene3d/material_presets.h"
#include "scene3d/records/mesh_component.h"
#include "script/script_string.h"

namespace quarix {

// The constructor: the defaults, keeping the object header the runtime has
// written.
void initMaterialObject(Material* material);
// The "aS" operator: every field and the name of the source's header. The
// target keeps its own class and layer, which say how big the record is and
// where it lives (a script class may derive from material).
void assignMaterial(Material* target, const Material* source);
// A preset record on the uncollectable heap (it lives as long as the
// process): the defaults, the preset's colours and shininess, the given
// class and layer, named after the preset. Null when out of memory (logged).
Material* makePresetMaterial(const MaterialPreset& preset, int32_t type, void* layer);

ScriptString* meshComponentTypeOf(const MeshComponent* component);  // "typeof"
void meshComponentAssign(MeshComponent* target, const MeshComponent* source);  // "aS"

}  // namespace quarix
