#pragma once
// The records of the effect family: techniques choose program texts by
// shading language, passes hold them, uniforms are the shader's parameters.
// The effect's own record (its shader first) is the renderer's EffectRecord.

#include <cstddef>
#include <cstdint>

#include "objects/values/value_types.h"
#include "renderers/shader.h"
#include "scene3d/records/material.h"
#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

// Shading languages of "profile".
enum TechniqueProfile : int32_t {
  kProfileArb = 2,
  kProfileGlsl = 3,
  kProfileAsm = 4,
  kProfileHlsl = 5,
  kProfileFx10 = 6,
};

struct TechniqueRecord {
  ObjectHeaderLayout header;
  int32_t profile;          // "profile"
  ScriptString* fxProgram;  // "fx_program"
  bool dirty;               // "DIRTY"
};
static_assert(offsetof(TechniqueRecord, fxProgram) == 32);
static_assert(sizeof(TechniqueRecord) == 48);

struct PassRecord {
  ObjectHeaderLayout header;
  ScriptString* vertexProgram;    // "vertex_program"
  ScriptString* fragmentProgram;  // "fragment_program"
  ScriptString* geometryProgram;  // "geometry_program": kept, never compiled
  bool dirty;                     // "DIRTY"
};
static_assert(sizeof(PassRecord) == 56);

struct UniformRecord {
  ObjectHeaderLayout header;
  int32_t reg;         // "reg"
  int32_t regCount;    // "reg_count"
  int32_t quarixType;  // "QuarixType": 1 to 4 floats
  float* data;         // "DATAP"
};
static_assert(offsetof(UniformRecord, data) == 40);
static_assert(sizeof(UniformRecord) == 48);

struct UniformFloatRecord {
  UniformRecord base;
  float data;  // "data"
};
struct UniformFloat2Record {
  UniformRecord base;
  Vec2 data;
};
struct UniformFloat3Record {
  UniformRecord base;
  Vec3 data;
};
struct UniformFloat4Record {
  UniformRecord base;
  Vec4 data;
};
static_assert(offsetof(UniformFloat4Record, data) == 48);

struct UniformTextureRecord {
  ObjectHeaderLayout header;
  TextureRecord* texture;  // "texture"
};
static_assert(sizeof(UniformTextureRecord) == 32);

}  // namespace quarix
