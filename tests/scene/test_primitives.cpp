// MESH_2D, MESH_3D, the primitives and the model objects: their records as the code generator
// lays them out, what the render callbacks rebuild and when, the normals
// commands on the object's own copy, and the skin transform.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "objects/values/matrix_ops.h"
#include "scene/mesh_records.h"
#include "scene/model_object_records.h"
#include "scene3d/model.h"
#include "scene3d/records/mesh_component.h"
#include "types/record_offsets.h"

namespace quarix {
namespace {

// Checks mesh and primitive records against their compiled layouts, then drives them as a draw
// would. A primitive is constructed, its fields are set, and its render callback builds the
// components in a model of its own, which the object then shows without owning them one by one.
// Later draws reuse that model unless something asks for a rebuild, and the normals commands
// either change it in place or first make a copy of a foreign one. Tests therefore fetch
// components again after each draw or command, because earlier pointers may be stale.
class MeshLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("scene");
    types.pushScope();
    types.declareBuiltinTypes();
    types.layoutPendingClasses(true);
  }

  // Checks only the members listed, plus the total size, which also catches changes in members not
  // listed. A missing class ends this helper through ASSERT_NE but not the calling test, so the
  // remaining classes are still compared.
  void expectLayout(const char* name, const std::vector<std::pair<const char*, size_t>>& expected, size_t size) {
    const TypeDescriptor* owner = types.findClass(name);
    ASSERT_NE(owner, nullptr) << name;
    for (const auto& [member, offset] : expected) {
      EXPECT_EQ(test::memberOffset(owner, member), static_cast<int64_t>(offset)) << name << "." << member;
    }
    EXPECT_EQ(types.typeSize(owner->code), size) << name;
  }

  Types types;
};

// The members listed are mostly those a class adds to its base. Their offsets count from the start
// of the whole record, so a base of the wrong size shows up in the derived classes too.
TEST_F(MeshLayoutTest, RecordsMatchTheCompiledLayouts) {
  expectLayout("MESH_2D",
               {{"MODEL", offsetof(Mesh2dRecord, model)},
                {"backface_culling", offsetof(Mesh2dRecord, backfaceCulling)},
                {"OWN_MODEL", offsetof(Mesh2dRecord, ownModel)}},
               sizeof(Mesh2dRecord));
  expectLayout("MESH_3D",
               {{"MODEL", offsetof(Mesh3dRecord, model)},
                {"skin", offsetof(Mesh3dRecord, skin)},
                {"is_smoothed", offsetof(Mesh3dRecord, isSmoothed)},
                {"backface_culling", offsetof(Mesh3dRecord, backfaceCulling)},
                {"OWN_MODEL", offsetof(Mesh3dRecord, ownModel)}},
               sizeof(Mesh3dRecord));
  expectLayout("PRIMITIVE", {{"uv_scale", offsetof(PrimitiveRecord, uvScale)}, {"solid", offsetof(PrimitiveRecord, solid)}},
               sizeof(PrimitiveRecord));
  expectLayout("box", {{"nx", offsetof(BoxRecord, nx)}, {"nz", offsetof(BoxRecord, nz)}}, sizeof(BoxRecord));
  expectLayout("cone", {{"bottom_radius", offsetof(ConeRecord, bottomRadius)}}, sizeof(ConeRecord));
  expectLayout("cylinder", {{"ny", offsetof(CylinderRecord, ny)}, {"bottom_radius", offsetof(CylinderRecord, bottomRadius)}},
               sizeof(CylinderRecord));
  expectLayout("extrude", {{"path", offsetof(ExtrudeRecord, path)}}, sizeof(ExtrudeRecord));
  expectLayout("gear", {{"inner_radius", offsetof(GearRecord, innerRadius)}, {"teeth", offsetof(GearRecord, teeth)}},
               sizeof(GearRecord));
  expectLayout("lathe", {{"nx", offsetof(LatheRecord, nx)}, {"path", offsetof(LatheRecord, path)}}, sizeof(LatheRecord));
  expectLayout("plane", {{"ny", offsetof(PlaneRecord, ny)}}, sizeof(PlaneRecord));
  expectLayout("sphere", {{"nx", offsetof(SphereRecord, nx)}, {"z_radius", offsetof(SphereRecord, zRadius)}},
               sizeof(SphereRecord));
  expectLayout("model_static_2d", {{"filename", offsetof(ModelStatic2dRecord, filename)}}, sizeof(ModelStatic2dRecord));
  expectLayout("model_static_3d", {{"filename", offsetof(ModelStatic3dRecord, filename)}}, sizeof(ModelStatic3dRecord));
  expectLayout("model_3d",
               {{"animation", offsetof(Model3dRecord, animation)},
                {"POSED_MODEL", offsetof(Model3dRecord, posedModel)},
                {"time", offsetof(Model3dRecord, time)},
                {"looping", offsetof(Model3dRecord, looping)},
                {"LAST_MOTION", offsetof(Model3dRecord, lastMotion)},
                {"TRANSITION_START_TIME", offsetof(Model3dRecord, transitionStartTime)}},
               sizeof(Model3dRecord));
  expectLayout("torus", {{"inner_radius", offsetof(TorusRecord, innerRadius)}, {"outer_radius", offsetof(TorusRecord, outerRadius)}},
               sizeof(TorusRecord));
}

// A constructed primitive, destroyed with its test.
template <typename Record, void (*Init)(Record*)>
struct Made {
  // The record is zeroed by its own initialiser before this body runs, so Init always starts from
  // zeros.
  Made() { Init(&record); }
  // Takes the PrimitiveRecord part, which every shape holds as its base, so one destroy function
  // serves them all.
  ~Made() { destroyPrimitive(&record.base); }
  Record record{};
  // Each base is a first part held by value: the shape holds a PrimitiveRecord, that a
  // Mesh3dRecord, that a Visobj3dRecord, and that the VisobjRecord. The accessors below stop
  // earlier on the same path.
  VisobjRecord& visobj() { return record.base.base.base.base; }
  Visobj3dRecord& visobj3d() { return record.base.base.base; }
  Mesh3dRecord& mesh() { return record.base.base; }
  // Goes through the callback stored in the record, as a draw does, so it also tests that Init put
  // the right one there.
  int32_t render() { return visobj().renderCallback(&visobj()); }
  // Three indices make a triangle, which holds for triangle lists only. Without components the sum
  // is 0.
  int32_t triangles() {
    int32_t count = 0;
    for (int32_t i = 0; i < visobj().meshComponentCount; ++i) count += visobj().meshComponents[i]->indexCount / 3;
    return count;
  }
};

using Box = Made<BoxRecord, &initBox>;
using Sphere = Made<SphereRecord, &initSphere>;
using Torus = Made<TorusRecord, &initTorus>;
using Cone = Made<ConeRecord, &initCone>;
using Cylinder = Made<CylinderRecord, &initCylinder>;
using Gear = Made<GearRecord, &initGear>;
using Plane = Made<PlaneRecord, &initPlane>;

TEST(Primitives, FirstDrawBuildsFromTheDefaults) {
  struct Case {
    const char* name;
    // Each lambda makes, draws and destroys its own object, so no case can affect another.
    std::function<std::pair<int32_t, int32_t>()> draw;  // components, triangles
    // The box's 48 triangles are 8 for each of its six components. The closed cone has 46 and the
    // open one 32, so its second component, dropped when solid is false, accounts for 14.
    std::pair<int32_t, int32_t> expected;
  } cases[] = {
      {"box", [] { Box b; b.render(); return std::pair{b.visobj().meshComponentCount, b.triangles()}; }, {6, 48}},
      {"cone", [] { Cone c; c.render(); return std::pair{c.visobj().meshComponentCount, c.triangles()}; }, {2, 46}},
      {"open cone",
       [] {
         Cone c;
         c.record.base.solid = false;
         c.render();
         return std::pair{c.visobj().meshComponentCount, c.triangles()};
       },
       {1, 32}},
      {"cylinder", [] { Cylinder c; c.render(); return std::pair{c.visobj().meshComponentCount, c.triangles()}; }, {3, 60}},
      {"gear", [] { Gear g; g.render(); return std::pair{g.visobj().meshComponentCount, g.triangles()}; }, {1, 22 * 16}},
      {"sphere", [] { Sphere s; s.render(); return std::pair{s.visobj().meshComponentCount, s.triangles()}; }, {1, 512}},
      {"torus", [] { Torus t; t.render(); return std::pair{t.visobj().meshComponentCount, t.triangles()}; }, {1, 512}},
      {"plane builds nothing", [] { Plane p; p.render(); return std::pair{p.visobj().meshComponentCount, p.triangles()}; },
       {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.draw(), c.expected) << c.name;
  }
}

TEST(Primitives, ComponentsTakeTheObjectsShadingChoices) {
  Box box;
  // Both switches are set against the values expected of the other ones, before the first draw
  // builds the components.
  box.mesh().isSmoothed = false;
  box.mesh().backfaceCulling = false;
  box.render();
  ASSERT_EQ(box.visobj().meshComponentCount, 6);
  // The components belong to the object's model, so the object must not free them itself.
  EXPECT_FALSE(box.visobj().ownsMeshComponents);
  for (int32_t i = 0; i < 6; ++i) {
    const Material& m = box.visobj().meshComponents[i]->material;
    EXPECT_FALSE(m.gouraudShading);
    EXPECT_FALSE(m.backfaceCulling);
    // These four are on although the test sets nothing for them; only shading and culling follow
    // the object's fields here.
    EXPECT_TRUE(m.lighting && m.zbuffer && m.zwriteEnable && m.normalizeNormals);
  }
  EXPECT_EQ(box.mesh().model, box.mesh().ownModel);
  // The native size comes from the model just built, so it is known only after a draw.
  EXPECT_EQ(box.visobj3d().native.z, 1.0f);
}

// What asks for a rebuild: the dirty flag always; the size for the classes
// that build from it (box all of it, cone and cylinder its height, gear its
// width), never for sphere and torus.
TEST(Primitives, RebuildWhenDirtyOrWhenTheSizeTheyUseChanged) {
  // Tells a rebuild from a reuse by a mark. The first draw builds, a vertex is then moved to x =
  // 99, and after the change and a second draw the mark is still there only if the arrays were
  // left alone.
  const auto rebuilt = [](auto& made, auto change) {
    made.render();
    MeshComponent* before = made.visobj().meshComponents[0];
    // 99 lies far outside the shapes built here, so a rebuilt vertex cannot have it by chance.
    before->vertices[0].position.x = 99.0f;
    change(made);
    made.render();
    // Looks the component up again instead of using before, which a rebuild may have freed.
    return made.visobj().meshComponents[0]->vertices[0].position.x != 99.0f;
  };
  {
    Box b;
    EXPECT_FALSE(rebuilt(b, [](Box&) {})) << "nothing changed";
  }
  {
    Box b;
    EXPECT_TRUE(rebuilt(b, [](Box& m) { m.visobj3d().size.z = 2; }));
  }
  {
    Cone c;
    // Only the width changes here; a new height would ask for a rebuild.
    EXPECT_FALSE(rebuilt(c, [](Cone& m) { m.visobj3d().size.x = 2; })) << "a cone's width is its radius";
  }
  {
    Cylinder c;
    EXPECT_TRUE(rebuilt(c, [](Cylinder& m) { m.visobj3d().size.y = 3; }));
  }
  {
    Gear g;
    EXPECT_TRUE(rebuilt(g, [](Gear& m) { m.visobj3d().size.x = 1; }));
  }
  {
    Sphere s;
    EXPECT_FALSE(rebuilt(s, [](Sphere& m) { m.visobj3d().size = {3, 3, 3}; }));
  }
  {
    Sphere s;
    // The new radius comes with the dirty flag, and it is the flag that asks for the rebuild; the
    // test says nothing of a radius changed without it.
    EXPECT_TRUE(rebuilt(s, [](Sphere& m) {
      m.record.xRadius = 2;
      m.visobj().dirty = true;
    }));
  }
}

TEST(Primitives, ArgumentsThatFailLeaveNothingToDraw) {
  Torus torus;
  torus.render();
  EXPECT_EQ(torus.visobj().meshComponentCount, 1);
  // A torus cannot be built with this inner radius, so the rebuild fails.
  torus.record.innerRadius = 0;
  // A torus does not watch its size, so the flag has to ask for the rebuild; otherwise the next
  // draw could keep the first torus.
  torus.visobj().dirty = true;
  torus.render();
  EXPECT_EQ(torus.visobj().meshComponentCount, 0);
  // The old component has to go from the object as well as from the model, or the object would go
  // on pointing to one that no longer exists. The model itself stays, only empty.
  EXPECT_EQ(torus.visobj().meshComponents, nullptr);
  EXPECT_TRUE(torus.mesh().model->components.empty());
}

// The face normals command on a primitive works on its own model (no copy
// is left behind); each triangle gets vertices of its own.
TEST(Meshes, FaceNormalsOnTheObjectsOwnModel) {
  Box box;
  box.render();
  // Kept to show that the command changes this model and does not put another in its place.
  Model* own = box.mesh().ownModel;
  mesh3dCalcFaceNormals(&box.mesh());
  EXPECT_EQ(box.mesh().ownModel, own);
  ASSERT_EQ(box.visobj().meshComponentCount, 6);
  const MeshComponent& face = *box.visobj().meshComponents[0];
  // The face has 8 triangles, and with three corners each and none shared that makes 24 vertices,
  // as many as indices.
  EXPECT_EQ(face.vertexCount, 24);
  EXPECT_EQ(face.indexCount, 24);
  // The first component is the side facing +z, so all its normals point that way.
  for (int32_t i = 0; i < face.vertexCount; ++i) EXPECT_FLOAT_EQ(face.vertices[i].normal.z, 1.0f);
}

// On a model the object does not own, the normals go to a copy that the
// object owns from then on; the source is untouched.
TEST(Meshes, NormalsOfAnotherModelGoToACopy) {
  // Two triangles folded along the edge from (0, 0, 0) to (0, 1, 0): faces
  // +z and +x.
  Model source;
  // Vertex 0 stays at the origin, and all normals start at zero, which lets the test see later
  // that the source was not written to.
  std::vector<Vertex> vertices(4);
  vertices[1].position = {1, 0, 0};
  vertices[2].position = {0, 1, 0};
  vertices[3].position = {0, 0, 1};
  // Corners 0 and 2 are used by both triangles and form the fold; 1 and 3 belong to one triangle
  // each.
  std::vector<uint16_t> indices{0, 1, 2, 0, 2, 3};
  ASSERT_NE(source.addComponent(vertices, indices, kPrimitiveTriangles), nullptr);
  source.size = {1, 1, 1};
  Mesh3dRecord mesh{};
  initMesh3d(&mesh);
  mesh3dCalcNormals(&mesh);  // no MODEL: nothing
  EXPECT_EQ(mesh.ownModel, nullptr);
  EXPECT_EQ(mesh.base.base.meshComponentCount, 0);
  mesh.model = &source;
  mesh3dCalcNormals(&mesh);
  ASSERT_NE(mesh.ownModel, nullptr);
  // The object now shows its copy. The source stays with the test, which has to keep it alive only
  // as long as something points to it.
  EXPECT_NE(mesh.model, &source);
  EXPECT_EQ(mesh.model, mesh.ownModel);
  EXPECT_EQ(source.components[0]->vertexCount, 4) << "the source stays indexed";
  EXPECT_EQ(source.components[0]->vertices[0].normal.z, 0.0f);
  // The size of 1 set by hand on the source has come through the copy to the object.
  EXPECT_EQ(mesh.base.native.y, 1.0f);
  ASSERT_EQ(mesh.base.base.meshComponentCount, 1);
  const MeshComponent& smooth = *mesh.base.base.meshComponents[0];
  // Two triangles of three corners give 6 vertices: the copy is no longer indexed, so corners at
  // the same place can have different normals.
  ASSERT_EQ(smooth.vertexCount, 6);
  // The corners on the fold average the two faces; the others keep theirs.
  const float half = 1 / std::sqrt(2.0f);
  // Vertex 0 lies on the fold. The sum of +z and +x is (1, 0, 1), which at length 1 gives 0.7071
  // for both x and z. Vertex 1 is only in the first triangle and keeps +z.
  EXPECT_NEAR(smooth.vertices[0].normal.x, half, 1e-5f);
  EXPECT_NEAR(smooth.vertices[0].normal.z, half, 1e-5f);
  EXPECT_NEAR(smooth.vertices[1].normal.z, 1, 1e-5f);
  mesh3dCalcFaceNormals(&mesh);  // again: in place on the copy
  EXPECT_EQ(mesh.model, mesh.ownModel);
  // Vertex 0 belongs to the first triangle, so its normal goes from the averaged 0.7071 back to a
  // full 1 along z.
  EXPECT_NEAR(mesh.base.base.meshComponents[0]->vertices[0].normal.z, 1, 1e-5f);
  // Frees the copy and clears the model pointer, so the record is not left pointing to it.
  destroyMesh3d(&mesh);
  EXPECT_EQ(mesh.model, nullptr);
}

TEST(Meshes, SkinTransformsApplyBeforeTheSkin) {
  Mesh3dRecord mesh{};
  initMesh3d(&mesh);
  EXPECT_TRUE(mesh.skin.identity);
  // The command takes degrees and the matrix function radians, so 90 here has to match pi / 2
  // below.
  mesh3dRotateXyz(&mesh, 90, 0, 0);
  Mat4 expected{};
  mat4::setIdentity(expected);
  mat4::setRotation(expected, std::numbers::pi_v<float> / 2, 0, 0);
  // Compares all 16 elements, so a rotation about the wrong axis or in the wrong direction fails
  // as well.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(mesh.skin.m[i], expected.m[i], 1e-6f) << i;
  // Scaling after a rotation: the scale acts on a point first.
  mesh3dScaleXyz(&mesh, 2, 3, 4);
  // With the scale first, (0, 1, 0) becomes (0, 3, 0) and is then rotated, which is what q goes
  // through with the rotation alone. In the other order the point would first turn onto the z axis
  // and be scaled by 4, so the three different factors make the order visible.
  Vec3 p{0, 1, 0};
  mat4::transformPoint(mesh.skin, p);
  Vec3 q{0, 3, 0};
  mat4::transformPoint(expected, q);
  EXPECT_NEAR(p.x, q.x, 1e-5f);
  EXPECT_NEAR(p.y, q.y, 1e-5f);
  EXPECT_NEAR(p.z, q.z, 1e-5f);
  destroyMesh3d(&mesh);
}

}  // namespace
}  // namespace quarix
