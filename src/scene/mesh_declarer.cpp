// The Declarers of MESH_2D, MESH_3D, PRIMITIVE and the primitives.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/mesh_declarer.h"
#include "scene/mesh_records.h"
#include "scene/visobj_declarer.h"
#include "scene/visobj_natives.h"

namespace quarix {

namespace {

// One row of the lists that declareBox and its siblings hand to declareShape, which declares the
// rows in the order given.
struct Member {
  const char* name;
  TypeCode code;
};

// The members both mesh classes add after MODEL (and MESH_3D's skin); the
// index of backface_culling among the owner's members is `cullingIndex`.
void declareMeshMembers(Declarations& types, TypeDescriptor* owner, int32_t cullingIndex) {
  // No offset is passed, so the order of the calls has to follow the record: these four names
  // stand in the order of the four bools in Mesh2dRecord and Mesh3dRecord, and OWN_MODEL comes
  // after them as ownModel does.
  for (const char* name : {"is_smoothed", "need_tangents", "need_binormals", "backface_culling"}) {
    types.declareProperty(owner, name, kTypeBool, nullptr, nullptr);
  }
  types.declareProperty(owner, "OWN_MODEL", kTypeUntypedPointer, nullptr, nullptr);
  // This adds a second name for the backface_culling bool, not new storage. The index counts only
  // the members the class itself adds, so a property put in front of backface_culling means
  // raising the number both callers pass.
  types.declareField(owner, "cull_backfaces", kTypeBool, {cullingIndex});
}

}  // namespace

TypeDescriptor* declareMesh2d(Declarations& types) {
  static DeclarerCache cache;
  // The static cache is asked with the Declarations at hand, so a repeated request for the same
  // one gets the descriptor already made instead of declaring the class twice.
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareVisobjCameraAnd3d(types);
  // A null from the base or from declareClass returns before cache.keep, so a failed attempt is
  // not remembered as a result.
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("MESH_2D", base);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "MODEL", kTypeUntypedPointer, nullptr, nullptr);
  // MODEL is 0, is_smoothed 1, need_tangents 2 and need_binormals 3, which makes backface_culling
  // 4.
  declareMeshMembers(types, owner, 4);
  NativeBinder bind(types, owner);
  bind.constructor<&initMesh2d>();
  bind.destructor<&destroyMesh2d>();
  bind.method<&mesh2dCalcNormals>("calc_normals");
  bind.method<&mesh2dSaveAs>("save_as");
  return cache.keep(types, owner);
}

TypeDescriptor* declareMesh3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareVisobj3d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("MESH_3D", base);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "MODEL", kTypeUntypedPointer, nullptr, nullptr);
  // skin is declared between MODEL and the bools because Mesh3dRecord holds it there; that moves
  // backface_culling from 4 to 5 in the call below.
  types.declareProperty(owner, "skin", kTypeMat4, nullptr, nullptr);
  declareMeshMembers(types, owner, 5);
  NativeBinder bind(types, owner);
  bind.constructor<&initMesh3d>();
  bind.destructor<&destroyMesh3d>();
  bind.method<&mesh3dCalcNormals>("calc_normals");
  bind.method<&mesh3dCalcFaceNormals>("calc_face_normals");
  bind.method<&mesh3dSaveAs>("save_as");
  bind.method<&mesh3dRotateXyz>("rotate_xyz");
  bind.method<&mesh3dScaleXyz>("scale_xyz");
  return cache.keep(types, owner);
}

namespace {

// Declares the common base of the shapes. Each shape's declarer comes through here when its own
// cache has no entry, and the cache makes them all derive from one PRIMITIVE descriptor per
// Declarations.
TypeDescriptor* declarePrimitive(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareMesh3d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("PRIMITIVE", base);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "uv_scale", kTypeVec3, nullptr, nullptr);
  types.declareProperty(owner, "solid", kTypeBool, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initPrimitive>();
  bind.destructor<&destroyPrimitive>();
  return cache.keep(types, owner);
}

// A primitive class: its members, each marking the object dirty, in the
// order of its record. A code of 0 stands for a pointer to path_2d.
template <typename Record, void (*Init)(Record*)>
TypeDescriptor* declareShape(Declarations& types, const char* name, std::initializer_list<Member> members) {
  TypeDescriptor* base = declarePrimitive(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass(name, base);
  if (owner == nullptr) return nullptr;
  // One hook serves the whole list; the properties of MESH_3D and PRIMITIVE are declared with null
  // in its place.
  void* dirty = NativeBinder::onSet<&visobjOnSetDirty>();
  for (const Member& member : members) {
    TypeCode code = member.code;
    if (code == 0) {
      // path_2d is declared before the primitives when the program has it.
      TypeDescriptor* path = types.findClass("path_2d");
      // Both outcomes are pointer types, matching the void* path of ExtrudeRecord and LatheRecord,
      // so the layout is the same with or without path_2d; only the type that scripts see differs.
      code = path != nullptr ? types.pointerTypeOf(path) : kTypeUntypedPointer;
    }
    types.declareProperty(owner, member.name, code, dirty, nullptr);
  }
  NativeBinder bind(types, owner);
  bind.constructor<Init>();
  // One destructor fits all shapes because each shape record starts with its PrimitiveRecord, and
  // the shapes add only numbers and a path pointer to it.
  bind.destructor<&destroyPrimitive>();
  return owner;
}

// Gives each shape a cache of its own: a static local in a template is separate for each pair of
// Record and Init. The class name is not part of that key, so two classes declared with the same
// pair would share a cache, and the second would get the first one's descriptor.
template <typename Record, void (*Init)(Record*)>
struct Shape {
  static TypeDescriptor* declare(Declarations& types, const char* name, std::initializer_list<Member> members) {
    static DeclarerCache cache;
    if (TypeDescriptor* made = cache.find(types)) return made;
    TypeDescriptor* owner = declareShape<Record, Init>(types, name, members);
    return owner != nullptr ? cache.keep(types, owner) : nullptr;
  }
};

// Has to stay equal to the 0 that declareShape tests for. The real type cannot be written in the
// lists, since the path_2d descriptor is looked up only while declaring.
constexpr TypeCode kPathCode = 0;

// Like the lists below, this one mirrors its record, here nx, ny, nz of BoxRecord; a member added
// to one has to be added to the other at the same place.
TypeDescriptor* declareBox(Declarations& t) {
  return Shape<BoxRecord, &initBox>::declare(t, "box", {{"nx", kTypeInt32}, {"ny", kTypeInt32}, {"nz", kTypeInt32}});
}
TypeDescriptor* declareCone(Declarations& t) {
  return Shape<ConeRecord, &initCone>::declare(t, "cone", {{"ny", kTypeInt32}, {"bottom_radius", kTypeReal32}});
}
// top_radius comes before bottom_radius as in CylinderRecord. Both have the same type, so swapping
// them would still compile but would exchange the two values for scripts.
TypeDescriptor* declareCylinder(Declarations& t) {
  return Shape<CylinderRecord, &initCylinder>::declare(
      t, "cylinder", {{"ny", kTypeInt32}, {"top_radius", kTypeReal32}, {"bottom_radius", kTypeReal32}});
}
TypeDescriptor* declareExtrude(Declarations& t) {
  return Shape<ExtrudeRecord, &initExtrude>::declare(t, "extrude", {{"ny", kTypeInt32}, {"path", kPathCode}});
}
// The three radii and depths come before the integer teeth, following GearRecord rather than the
// integer-first order of the other shapes.
TypeDescriptor* declareGear(Declarations& t) {
  return Shape<GearRecord, &initGear>::declare(t, "gear",
                                               {{"inner_radius", kTypeReal32},
                                                {"outer_radius", kTypeReal32},
                                                {"tooth_depth", kTypeReal32},
                                                {"teeth", kTypeInt32}});
}
TypeDescriptor* declareLathe(Declarations& t) {
  return Shape<LatheRecord, &initLathe>::declare(t, "lathe", {{"nx", kTypeInt32}, {"path", kPathCode}});
}
TypeDescriptor* declarePlane(Declarations& t) {
  return Shape<PlaneRecord, &initPlane>::declare(t, "plane", {{"nx", kTypeInt32}, {"ny", kTypeInt32}});
}
TypeDescriptor* declareSphere(Declarations& t) {
  return Shape<SphereRecord, &initSphere>::declare(t, "sphere",
                                                   {{"nx", kTypeInt32},
                                                    {"ny", kTypeInt32},
                                                    {"x_radius", kTypeReal32},
                                                    {"y_radius", kTypeReal32},
                                                    {"z_radius", kTypeReal32}});
}
TypeDescriptor* declareTorus(Declarations& t) {
  return Shape<TorusRecord, &initTorus>::declare(
      t, "torus", {{"nx", kTypeInt32}, {"ny", kTypeInt32}, {"inner_radius", kTypeReal32}, {"outer_radius", kTypeReal32}});
}

// Each registrar pairs a class name with its declarer, and the string repeats the name given to
// declareClass. Among these classes the order does not matter for bases, because a declarer
// obtains its own: box asks for PRIMITIVE, which asks for MESH_3D.
const DeclarerRegistrar mesh2dRegistrar("MESH_2D", declareMesh2d);
const DeclarerRegistrar mesh3dRegistrar("MESH_3D", declareMesh3d);
const DeclarerRegistrar primitiveRegistrar("PRIMITIVE", declarePrimitive);
const DeclarerRegistrar boxRegistrar("box", declareBox);
const DeclarerRegistrar coneRegistrar("cone", declareCone);
const DeclarerRegistrar cylinderRegistrar("cylinder", declareCylinder);
const DeclarerRegistrar extrudeRegistrar("extrude", declareExtrude);
const DeclarerRegistrar gearRegistrar("gear", declareGear);
const DeclarerRegistrar latheRegistrar("lathe", declareLathe);
const DeclarerRegistrar planeRegistrar("plane", declarePlane);
const DeclarerRegistrar sphereRegistrar("sphere", declareSphere);
const DeclarerRegistrar torusRegistrar("torus", declareTorus);

}  // namespace
}  // namespace quarix
