#pragma once
// The records of MESH_2D and MESH_3D, which show a Model's components, and
// of the primitives, which build a Model of their own from their members.

#include <cstddef>
#include <cstdint>

#include "scene/visobj_records.h"

namespace quarix {

class Model;

struct Mesh2dRecord {
  VisobjCameraAnd3dRecord base;
  Model* model;           // "MODEL": the model whose components are shown
  bool isSmoothed;        // "is_smoothed"
  bool needTangents;      // "need_tangents"
  bool needBinormals;     // "need_binormals"
  bool backfaceCulling;   // "backface_culling", also "cull_backfaces"
  Model* ownModel;        // "OWN_MODEL": MODEL when the object made it (deleted with the object)
};
static_assert(offsetof(Mesh2dRecord, model) == sizeof(VisobjCameraAnd3dRecord));
static_assert(sizeof(Mesh2dRecord) == 584);

struct Mesh3dRecord {
  Visobj3dRecord base;
  Model* model;           // "MODEL"
  Mat4 skin;              // "skin": put between a bone's inverse bind matrix and its current one
  bool isSmoothed;        // "is_smoothed"
  bool needTangents;      // "need_tangents"
  bool needBinormals;     // "need_binormals"
  bool backfaceCulling;   // "backface_culling", also "cull_backfaces"
  Model* ownModel;        // "OWN_MODEL"
};
static_assert(offsetof(Mesh3dRecord, model) == sizeof(Visobj3dRecord));
static_assert(sizeof(Mesh3dRecord) == 552);

struct PrimitiveRecord {
  Mesh3dRecord base;
  Vec3 uvScale;  // "uv_scale": read by no generator
  bool solid;    // "solid": cones and cylinders get caps
};
static_assert(sizeof(PrimitiveRecord) == 568);

struct BoxRecord {
  PrimitiveRecord base;
  int32_t nx, ny, nz;  // "nx", "ny", "nz": steps along each axis
};
struct ConeRecord {
  PrimitiveRecord base;
  int32_t ny;          // "ny": segments round the axis
  float bottomRadius;  // "bottom_radius"
};
struct CylinderRecord {
  PrimitiveRecord base;
  int32_t ny;          // "ny"
  float topRadius;     // "top_radius": kept for scripts; both ends have bottom_radius
  float bottomRadius;  // "bottom_radius"
};
struct ExtrudeRecord {
  PrimitiveRecord base;
  int32_t ny;  // "ny"
  void* path;  // "path": a path_2d
};
struct GearRecord {
  PrimitiveRecord base;
  float innerRadius;  // "inner_radius"
  float outerRadius;  // "outer_radius"
  float toothDepth;   // "tooth_depth"
  int32_t teeth;      // "teeth"
};
struct LatheRecord {
  PrimitiveRecord base;
  int32_t nx;  // "nx"
  void* path;  // "path": a path_2d
};
struct PlaneRecord {
  PrimitiveRecord base;
  int32_t nx, ny;  // "nx", "ny"
};
struct SphereRecord {
  PrimitiveRecord base;
  int32_t nx, ny;                     // "nx", "ny"
  float xRadius, yRadius, zRadius;    // "x_radius", "y_radius", "z_radius"
};
struct TorusRecord {
  PrimitiveRecord base;
  int32_t nx, ny;     // "nx", "ny"
  float innerRadius;  // "inner_radius": the tube's
  float outerRadius;  // "outer_radius": the ring's
};

// MESH_2D and MESH_3D.
void initMesh2d(Mesh2dRecord* mesh);
void initMesh3d(Mesh3dRecord* mesh);
// Releases the components and deletes OWN_MODEL; a MODEL of another owner stays.
void destroyMesh2d(Mesh2dRecord* mesh);
void destroyMesh3d(Mesh3dRecord* mesh);
// Smooth normals ("calc_normals") or flat ones ("calc_face_normals") on a
// private copy of MODEL, which the object then shows and owns (a MODEL the
// object owns already is changed in place).
void mesh2dCalcNormals(Mesh2dRecord* mesh);
void mesh3dCalcNormals(Mesh3dRecord* mesh);
void mesh3dCalcFaceNormals(Mesh3dRecord* mesh);
// Writes MODEL to the named file, by its extension; nothing for an empty name.
void mesh2dSaveAs(Mesh2dRecord* mesh, const ScriptString* name);
void mesh3dSaveAs(Mesh3dRecord* mesh, const ScriptString* name);
// A rotation by (x, y, z) degrees, or a scale by diag(x, y, z, 1), that acts
// on a point before the skin transform does.
void mesh3dRotateXyz(Mesh3dRecord* mesh, float x, float y, float z);
void mesh3dScaleXyz(Mesh3dRecord* mesh, float x, float y, float z);

// The primitives' initialisers; those that build install their render callback.
void initPrimitive(PrimitiveRecord* primitive);
void initBox(BoxRecord* box);
void initCone(ConeRecord* cone);
void initCylinder(CylinderRecord* cylinder);
void initExtrude(ExtrudeRecord* extrude);
void initGear(GearRecord* gear);
void initLathe(LatheRecord* lathe);
void initPlane(PlaneRecord* plane);
void initSphere(SphereRecord* sphere);
void initTorus(TorusRecord* torus);
// The destructor of every primitive: its model goes with it.
void destroyPrimitive(PrimitiveRecord* primitive);

}  // namespace quarix
