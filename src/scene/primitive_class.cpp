// The primitives: box, cone, cylinder, gear, sphere and torus build a model
// of their own from their members at the draw after a member changed (or,
// for some, the size); extrude, lathe and plane hold their members only.
#include <new>

#include "scene/mesh_records.h"
#include "scene/visobj_natives.h"
#include "scene3d/model.h"
#include "scene3d/model_generators.h"
#include "support/log.h"

namespace quarix {

namespace {

// The three steps go from PrimitiveRecord through Mesh3dRecord and Visobj3dRecord to VisobjRecord.
VisobjRecord& visobjOf(PrimitiveRecord& primitive) { return primitive.base.base.base; }
Visobj3dRecord& visobj3dOf(PrimitiveRecord& primitive) { return primitive.base.base; }

// The primitive's model, made at its first draw (which then builds); null,
// logged, when out of memory.
Model* modelOf(PrimitiveRecord& primitive) {
  Mesh3dRecord& mesh = primitive.base;
  if (mesh.ownModel == nullptr) {
    // The nothrow form returns null on failure, which the test below depends on; plain new would
    // throw instead.
    mesh.ownModel = new (std::nothrow) Model;
    if (mesh.ownModel == nullptr) {
      logPrintf(kLogError, "primitive: out of memory for its model");
      return nullptr;
    }
    mesh.model = mesh.ownModel;
    // Forces the first build even when the size already equals the native size, as otherwise the
    // new model would stay empty.
    visobjOf(primitive).dirty = true;
  }
  return mesh.ownModel;
}

// After a generator ran: the object shows the new components, drawn with
// the object's shading and culling choices.
void showModel(PrimitiveRecord& primitive) {
  const Mesh3dRecord& mesh = primitive.base;
  visobjUseModelComponents(&visobjOf(primitive), mesh.ownModel);
  // The material settings are written after a build and at no other time here, so a change to
  // isSmoothed or backfaceCulling shows only once something triggers a rebuild.
  for (MeshComponent* component : mesh.ownModel->components) {
    Material& material = component->material;
    material.gouraudShading = mesh.isSmoothed;
    material.backfaceCulling = mesh.backfaceCulling;
    material.lighting = material.zbuffer = material.zwriteEnable = material.normalizeNormals = true;
  }
}

// The common steps of a render callback around the generator: `changed`
// says whether the size asks for a rebuild when the object is not dirty.
template <typename Record, typename Build>
int32_t render(VisobjRecord* object, bool (*changed)(const Visobj3dRecord&), Build build) {
  if (object == nullptr) return 0;
  auto& record = *reinterpret_cast<Record*>(object);
  PrimitiveRecord& primitive = record.base;
  Model* model = modelOf(primitive);
  if (model == nullptr) return 0;
  Visobj3dRecord& visobj = visobj3dOf(primitive);
  // A null `changed` means that the size never asks for a rebuild and the dirty flag alone
  // decides.
  if (!object->dirty && !(changed != nullptr && changed(visobj))) return 0;
  object->dirty = false;
  // The object lets go of its present components before the generator works on the model they may
  // belong to; showModel attaches the new ones afterwards.
  visobjReleaseMeshComponents(object);
  // For a primitive with a size test, the build must copy the compared sizes into `native`.
  // Otherwise the test would stay true and the model would be rebuilt at every draw.
  build(record, *model, visobj);
  showModel(primitive);
  return 0;
}

// Exact comparison is enough, because the build copies `size` into `native` without arithmetic.
bool sizeChanged(const Visobj3dRecord& o) {
  return o.size.x != o.native.x || o.size.y != o.native.y || o.size.z != o.native.z;
}
// Used where the height is the one size the generator reads; changes to size.x or size.z cause no
// rebuild.
bool heightChanged(const Visobj3dRecord& o) { return o.size.y != o.native.y; }
bool widthChanged(const Visobj3dRecord& o) { return o.size.x != o.native.x; }

// With native at (1, 1, 1), setting size.x to 2 makes sizeChanged true. The box is then rebuilt 2
// wide, and native becomes (2, 1, 1), so the next draw does nothing.
int32_t renderBox(VisobjRecord* object) {
  return render<BoxRecord>(object, &sizeChanged, [](BoxRecord& box, Model& model, Visobj3dRecord& o) {
    model.generateBox(o.size.x, o.size.y, o.size.z, box.nx, box.ny, box.nz);
    o.native = o.size;
  });
}

int32_t renderCone(VisobjRecord* object) {
  return render<ConeRecord>(object, &heightChanged, [](ConeRecord& cone, Model& model, Visobj3dRecord& o) {
    model.generateCone(o.size.y, cone.bottomRadius, cone.ny, true, cone.base.solid);
    // Updates y alone, the component heightChanged compares.
    o.native.y = o.size.y;
  });
}

int32_t renderCylinder(VisobjRecord* object) {
  return render<CylinderRecord>(object, &heightChanged, [](CylinderRecord& cylinder, Model& model, Visobj3dRecord& o) {
    const bool solid = cylinder.base.solid;
    model.generateCylinder(o.size.y, cylinder.bottomRadius, cylinder.ny, true, solid, solid);
    o.native.y = o.size.y;
  });
}

// The gear takes size.x where the cone and cylinder take size.y, hence widthChanged. Its radii,
// tooth depth and tooth count take effect through the dirty flag.
int32_t renderGear(VisobjRecord* object) {
  return render<GearRecord>(object, &widthChanged, [](GearRecord& gear, Model& model, Visobj3dRecord& o) {
    generateGear(model, gear.innerRadius, gear.outerRadius, o.size.x, gear.toothDepth, gear.teeth);
    o.native.x = o.size.x;
  });
}

int32_t renderSphere(VisobjRecord* object) {
  return render<SphereRecord>(object, nullptr, [](SphereRecord& sphere, Model& model, Visobj3dRecord& o) {
    model.generateSphere(sphere.xRadius, sphere.yRadius, sphere.zRadius, sphere.nx, sphere.ny);
    // The sphere is shaped by its radii and never reads `size`, so the native size comes from the
    // generated model.
    o.native = model.size;
  });
}

// Ring shape and detail come from the torus's own members, so only the dirty flag rebuilds it.
// `native` is set to `size`, which leaves the two equal after a build.
int32_t renderTorus(VisobjRecord* object) {
  return render<TorusRecord>(object, nullptr, [](TorusRecord& torus, Model& model, Visobj3dRecord& o) {
    model.generateTorus(torus.innerRadius, torus.outerRadius, torus.nx, torus.ny);
    o.native = o.size;
  });
}

// Stands in as the callback of primitives that build no model: extrude, lathe and plane keep it.
int32_t renderNothing(VisobjRecord*) { return 0; }

}  // namespace

// The specific initialisers call this first and then set their own callback and sizes. In the
// reverse order, renderNothing would overwrite the callback and the primitive would never build.
void initPrimitive(PrimitiveRecord* primitive) {
  if (primitive == nullptr) return;
  initMesh3d(&primitive->base);
  primitive->uvScale = {1.0f, 1.0f, 1.0f};
  primitive->solid = true;
  visobjOf(*primitive).renderCallback = &renderNothing;
}

void initBox(BoxRecord* box) {
  if (box == nullptr) return;
  initPrimitive(&box->base);
  box->nx = box->ny = box->nz = 2;
  visobj3dOf(box->base).size = {1.0f, 1.0f, 1.0f};
  visobjOf(box->base).renderCallback = &renderBox;
}

void initCone(ConeRecord* cone) {
  if (cone == nullptr) return;
  initPrimitive(&cone->base);
  cone->ny = 16;
  cone->bottomRadius = 0.5f;
  // Only the height is set, being the one size renderCone uses; the width at the bottom comes from
  // bottomRadius, 0.5 for a base 1 across.
  visobj3dOf(cone->base).size.y = 1.0f;
  visobjOf(cone->base).renderCallback = &renderCone;
}

void initCylinder(CylinderRecord* cylinder) {
  if (cylinder == nullptr) return;
  initPrimitive(&cylinder->base);
  cylinder->ny = 16;
  cylinder->topRadius = cylinder->bottomRadius = 0.5f;
  visobj3dOf(cylinder->base).size.y = 1.0f;
  visobjOf(cylinder->base).renderCallback = &renderCylinder;
}

// Leaves the callback from initPrimitive in place, so drawing an extrude generates nothing.
void initExtrude(ExtrudeRecord* extrude) {
  if (extrude == nullptr) return;
  initPrimitive(&extrude->base);
  extrude->ny = 16;
  extrude->path = nullptr;
}

void initGear(GearRecord* gear) {
  if (gear == nullptr) return;
  initPrimitive(&gear->base);
  gear->innerRadius = 0.2f;
  gear->outerRadius = 0.5f;
  gear->toothDepth = 0.1f;
  gear->teeth = 16;
  // The component that renderGear passes to the generator and widthChanged watches.
  visobj3dOf(gear->base).size.x = 0.25f;
  visobjOf(gear->base).renderCallback = &renderGear;
}

void initLathe(LatheRecord* lathe) {
  if (lathe == nullptr) return;
  initPrimitive(&lathe->base);
  lathe->nx = 16;
  lathe->path = nullptr;
}

void initPlane(PlaneRecord* plane) {
  if (plane == nullptr) return;
  initPrimitive(&plane->base);
  plane->nx = plane->ny = 2;
}

// Sets no size, as renderSphere works from the three radii. Equal radii of 0.5 make a round sphere
// of diameter 1.
void initSphere(SphereRecord* sphere) {
  if (sphere == nullptr) return;
  initPrimitive(&sphere->base);
  sphere->nx = sphere->ny = 16;
  sphere->xRadius = sphere->yRadius = sphere->zRadius = 0.5f;
  visobjOf(sphere->base).renderCallback = &renderSphere;
}

void initTorus(TorusRecord* torus) {
  if (torus == nullptr) return;
  initPrimitive(&torus->base);
  torus->nx = torus->ny = 16;
  torus->innerRadius = 0.15f;
  torus->outerRadius = 0.35f;
  visobjOf(torus->base).renderCallback = &renderTorus;
}

// Shared by the primitives; the model made in modelOf is held in the mesh record, which is handed
// to destroyMesh3d.
void destroyPrimitive(PrimitiveRecord* primitive) {
  if (primitive != nullptr) destroyMesh3d(&primitive->base);
}

}  // namespace quarix
