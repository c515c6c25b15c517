// The drawable classes as the code generator lays them out must be the
// records the natives, the render walk and the hit test read; and the
// defaults that scripts cannot reach by name (upper-case members).
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "objects/core/object_declarer.h"
#include "scene/visobj_declarer.h"
#include "scene/visobj_natives.h"
#include "scene3d/model.h"
#include "scene3d/records/mesh_component.h"
#include "window/script/geometry_record.h"
#include "types/record_offsets.h"

namespace quarix {

namespace {

// Script classes and C++ records describe the same memory, so the first tests ask the type system
// for each class and compare its member offsets and total size with offsetof and sizeof. The
// fixture gives every such test a fresh Types with the built-in types declared, and expectLayout
// does the comparing from lists of these name and offset pairs. The remaining tests need no
// compiler: they initialise records directly and check their defaults, then who owns an object's
// mesh components. That ownership decides whether a component may be reused, has to be replaced,
// or must be left to a model.
struct ExpectedMember {
  const char* name;
  size_t offset;
};

class VisobjClassesTest : public ::testing::Test {
protected:
  // The module and scope are opened before the types are declared in them, and layouts are
  // completed last. A class still without a body after this would be stopped by the opaque check
  // in expectLayout.
  void SetUp() override {
    types.beginModule("scene");
    types.pushScope();
    types.declareBuiltinTypes();
    types.layoutPendingClasses(true);
  }

  // The ASSERT macros return from this helper only, not from the calling test, so a failure in one
  // class still lets the calls after it report on theirs.
  void expectLayout(TypeDescriptor* owner, const std::vector<ExpectedMember>& expected, size_t size) {
    // This comes first because the lines below dereference the owner.
    ASSERT_NE(owner, nullptr);
    // An opaque struct has no body yet, so LLVM could give neither offsets nor a size for it.
    ASSERT_FALSE(llvm::cast<llvm::StructType>(owner->llvmType)->isOpaque()) << owner->name;
    for (const ExpectedMember& member : expected) {
      EXPECT_EQ(test::memberOffset(owner, member.name), static_cast<int64_t>(member.offset)) << owner->name << "." << member.name;
    }
    // The size complements the offsets: a member added at the end on one side leaves every listed
    // offset right but can still change the total.
    EXPECT_EQ(types.typeSize(owner->code), size) << owner->name;
  }

  Types types;
};

TEST_F(VisobjClassesTest, RecordsMatchTheCompiledLayouts) {
  // Compiled scripts and native code reach these members by offset alone, so a member added or
  // moved on one side has to be changed on the other too. For example, eight bytes put before tint
  // in the record only would shift tint and what follows it, and those rows would fail.
  expectLayout(declareVisobj(types),
               {{"visible", offsetof(VisobjRecord, visible)},
                {"culled", offsetof(VisobjRecord, culled)},
                {"tint", offsetof(VisobjRecord, tint)},
                {"blendmode", offsetof(VisobjRecord, blendmode)},
                {"projection_matrix", offsetof(VisobjRecord, projectionMatrix)},
                {"view_matrix", offsetof(VisobjRecord, viewMatrix)},
                {"world_matrix", offsetof(VisobjRecord, worldMatrix)},
                {"mesh_component_count", offsetof(VisobjRecord, meshComponentCount)},
                {"mesh_components", offsetof(VisobjRecord, meshComponents)},
                {"i_own_mesh_components", offsetof(VisobjRecord, ownsMeshComponents)},
                {"RENDER_CALLBACK", offsetof(VisobjRecord, renderCallback)},
                {"HIT_CALLBACK", offsetof(VisobjRecord, hitCallback)},
                {"SET_VISIBLE_CALLBACK", offsetof(VisobjRecord, setVisibleCallback)},
                {"material", offsetof(VisobjRecord, material)},
                {"effect", offsetof(VisobjRecord, effect)},
                {"CALCULATED_VISIBILITY", offsetof(VisobjRecord, calculatedVisibility)},
                {"CALCULATED_TINT", offsetof(VisobjRecord, calculatedTint)},
                {"CALCULATED_EFFECT", offsetof(VisobjRecord, calculatedEffect)},
                {"dirty", offsetof(VisobjRecord, dirty)},
                {"hit_detection_mode", offsetof(VisobjRecord, hitDetectionMode)},
                {"materials", offsetof(VisobjRecord, materials)}},
               sizeof(VisobjRecord));
  // The 2-D record starts with the base record, so its own members come after those checked above,
  // and a change in the base's size moves them all.
  expectLayout(declareVisobj2d(types),
               {{"size", offsetof(Visobj2dRecord, size)},
                {"native", offsetof(Visobj2dRecord, native)},
                {"position", offsetof(Visobj2dRecord, position)},
                {"scale", offsetof(Visobj2dRecord, scale)},
                {"origin", offsetof(Visobj2dRecord, origin)},
                {"skew", offsetof(Visobj2dRecord, skew)},
                {"angle", offsetof(Visobj2dRecord, angle)},
                {"margin", offsetof(Visobj2dRecord, margin)},
                {"flags", offsetof(Visobj2dRecord, flags)},
                {"min_x", offsetof(Visobj2dRecord, minX)},
                {"max_y", offsetof(Visobj2dRecord, maxY)},
                {"color_mask", offsetof(Visobj2dRecord, colorMask)},
                {"query_inert", offsetof(Visobj2dRecord, queryInert)},
                {"clip_object", offsetof(Visobj2dRecord, clipObject)}},
               sizeof(Visobj2dRecord));
  expectLayout(declareVisobj3d(types),
               {{"size", offsetof(Visobj3dRecord, size)},
                {"rotation", offsetof(Visobj3dRecord, rotation)},
                {"orientation", offsetof(Visobj3dRecord, orientation)},
                {"velocity", offsetof(Visobj3dRecord, velocity)},
                {"flags", offsetof(Visobj3dRecord, flags)},
                {"min_z", offsetof(Visobj3dRecord, minZ)},
                {"max_z", offsetof(Visobj3dRecord, maxZ)}},
               sizeof(Visobj3dRecord));
  // The names orientation and color_mask need care: this class has its own color_mask beside the
  // one inherited from the 2-D class. The lookup by name has to find the camera's, as offsetof
  // does with the C++ field.
  expectLayout(declareVisobjCamera(types),
               {{"eye", offsetof(VisobjCameraRecord, eye)},
                {"up", offsetof(VisobjCameraRecord, up)},
                {"look_at", offsetof(VisobjCameraRecord, lookAt)},
                {"orientation", offsetof(VisobjCameraRecord, orientation)},
                {"frustum_near", offsetof(VisobjCameraRecord, frustumNear)},
                {"frustum_far", offsetof(VisobjCameraRecord, frustumFar)},
                {"fov", offsetof(VisobjCameraRecord, fov)},
                {"world", offsetof(VisobjCameraRecord, world)},
                {"color_mask", offsetof(VisobjCameraRecord, colorMask)},
                {"is_isometric", offsetof(VisobjCameraRecord, isIsometric)}},
               sizeof(VisobjCameraRecord));
  // Here native and orientation are declared again over the inherited members of the same name,
  // and the offsets are those of the new ones. The upper-case SCALE is a separate member from the
  // 2-D scale, though the C++ field is spelled in lower case.
  expectLayout(declareVisobjCameraAnd3d(types),
               {{"native", offsetof(VisobjCameraAnd3dRecord, native)},
                {"rotate", offsetof(VisobjCameraAnd3dRecord, rotate)},
                {"SCALE", offsetof(VisobjCameraAnd3dRecord, scale)},
                {"orientation", offsetof(VisobjCameraAnd3dRecord, orientation)}},
               sizeof(VisobjCameraAnd3dRecord));
  expectLayout(declareGroup(types),
               {{"is_private", offsetof(GroupRecord, isPrivate)}, {"is_flattened", offsetof(GroupRecord, isFlattened)}},
               sizeof(GroupRecord));
  expectLayout(declareLayerClass(types),
               {{"filename", offsetof(LayerRecord, filename)},
                {"state", offsetof(LayerRecord, state)},
                {"active", offsetof(LayerRecord, active)},
                {"async", offsetof(LayerRecord, async)},
                {"CONTAINED_LAYER", offsetof(LayerRecord, containedLayer)}},
               sizeof(LayerRecord));
  // The geometry record comes from the window code and not the scene, but it is laid out by the
  // same type system and held to the same rule.
  expectLayout(declareGeometry(types),
               {{"drag_min_y", offsetof(GeometryRecord, dragMinY)},
                {"top_resize_max_y", offsetof(GeometryRecord, topResizeMaxY)},
                {"right_resize_max_x", offsetof(GeometryRecord, rightResizeMaxX)},
                {"min_height", offsetof(GeometryRecord, minHeight)}},
               sizeof(GeometryRecord));
}

TEST_F(VisobjClassesTest, BlendModeConstantsRunFromNoneToAlphaOverlay) {
  const TypeDescriptor* blendmode = declareBlendmode(types);
  ASSERT_NE(blendmode, nullptr);
  // The count and the two end names work together: a constant inserted in the middle changes the
  // 23, and one swapped in at either end changes a name.
  EXPECT_EQ(blendmode->constants.size(), 23u);
  EXPECT_EQ(blendmode->constants.front()->name, "none");
  EXPECT_EQ(blendmode->constants.back()->name, "alpha_overlay");
}

TEST(VisobjDefaults, CameraAndGeometryDefaults) {
  VisobjCameraAnd3dRecord camera{};
  initVisobjCameraAnd3d(&camera);
  // Three steps up the base chain: from the combined class to the camera, then to the 2-D class,
  // then to the common record.
  const VisobjRecord& base = camera.base.base.base;
  EXPECT_TRUE(base.visible);
  EXPECT_EQ(base.tint, 0xFFFFFFFFu);
  EXPECT_EQ(base.calculatedTint, 0xFFFFFFFFu);
  EXPECT_EQ(base.hitDetectionMode, 2);
  EXPECT_TRUE(base.worldMatrix.identity);
  EXPECT_EQ(camera.base.eye.z, 20.0f);
  EXPECT_EQ(camera.base.up.y, 1.0f);
  EXPECT_FLOAT_EQ(camera.base.frustumNear, 0.1f);
  EXPECT_EQ(camera.base.frustumFar, 10000.0f);
  EXPECT_EQ(camera.base.fov, 30.0f);
  EXPECT_EQ(camera.base.colorMask, 15);
  EXPECT_EQ(camera.base.base.colorMask, 0) << "the 2-D byte is a separate member";
  EXPECT_EQ(camera.base.orientation.w, 0.0f) << "not set until a look member is assigned";
  // A w of 1 with the rest zero is the quaternion for no rotation, so this member is usable at
  // once, unlike the camera's own orientation, whose w is still zero at this point.
  EXPECT_EQ(camera.orientation.w, 1.0f);
  EXPECT_EQ(camera.scale.x, 1.0f);

  // Assigning eye its own value still derives the orientation: looking
  // down -z from (0, 0, 20) is no rotation at all.
  cameraOnSetLook(&camera.base);
  // The absolute value is needed because a quaternion and its negative stand for the same
  // rotation, so w may come out as 1 or -1.
  EXPECT_NEAR(std::fabs(camera.base.orientation.w), 1.0f, 1e-6f);

  GeometryRecord geometry{};
  // The record was zeroed just above, so the -1 limits can come only from this call. Zeroed memory
  // is not a properly initialised geometry.
  initGeometry(&geometry);
  EXPECT_EQ(geometry.dragMinY, -1);
  EXPECT_EQ(geometry.rightResizeMaxX, -1);
  EXPECT_EQ(geometry.minWidth, 0);
  geometryOnSetDrag(&geometry);  // no window: only stored, no crash
}

TEST(VisobjMeshComponents, OwnSingleComponentKeepsAMatchingComponent) {
  Visobj2dRecord object{};
  initVisobj2d(&object);
  // The arguments after the object are the primitive type, the vertex count and the index count:
  // four vertices and six indices, enough for a quad made of two triangles.
  MeshComponent* first = visobjOwnSingleComponent(&object.base, 4, 4, 6);
  ASSERT_NE(first, nullptr);
  // Asking again for the same shape returns the same component, so a caller that redraws can write
  // into it without a new allocation.
  EXPECT_EQ(visobjOwnSingleComponent(&object.base, 4, 4, 6), first);
  EXPECT_TRUE(object.base.ownsMeshComponents);
  // Another shape replaces the component and does not add to it, so the count stays 1. The pointer
  // in first must not be used from here on. It is not compared with the new one either, since an
  // allocator may hand out a freed address again.
  MeshComponent* other = visobjOwnSingleComponent(&object.base, 4, 8, 12);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(object.base.meshComponentCount, 1);
  // Destroying also clears the count, the pointer and the ownership flag. That is what lets the
  // second release below find nothing left to free.
  destroyVisobj(&object.base);
  EXPECT_EQ(object.base.meshComponentCount, 0);
  EXPECT_EQ(object.base.meshComponents, nullptr);
  EXPECT_FALSE(object.base.ownsMeshComponents);
  visobjReleaseMeshComponents(&object.base);  // twice is harmless
}

TEST(VisobjMeshComponents, OwnComponentsKeepsThemOnlyWhenEveryShapeMatches) {
  Visobj2dRecord object{};
  initVisobj2d(&object);
  // Each pair is a vertex count and an index count, one pair for each component wanted.
  const MeshComponentShape two[] = {{8, 12}, {4, 6}};
  ASSERT_TRUE(visobjOwnComponents(&object.base, kPrimitiveTriangles, two));
  ASSERT_EQ(object.base.meshComponentCount, 2);
  EXPECT_TRUE(object.base.ownsMeshComponents);
  MeshComponent* first = object.base.meshComponents[0];
  EXPECT_EQ(object.base.meshComponents[1]->indexCount, 6);
  ASSERT_TRUE(visobjOwnComponents(&object.base, kPrimitiveTriangles, two));
  EXPECT_EQ(object.base.meshComponents[0], first) << "the same shapes keep the components";

  // The number of components stays at two and the first pair is the same, so only a check of each
  // shape can tell that the set no longer fits.
  const MeshComponentShape changed[] = {{8, 12}, {8, 12}};
  ASSERT_TRUE(visobjOwnComponents(&object.base, kPrimitiveTriangles, changed));
  EXPECT_EQ(object.base.meshComponentCount, 2);
  EXPECT_EQ(object.base.meshComponents[1]->vertexCount, 8);
  // The shapes are unchanged and only the primitive type differs, which must be enough to stop the
  // old components from being kept.
  ASSERT_TRUE(visobjOwnComponents(&object.base, kPrimitiveLines, changed));
  EXPECT_EQ(object.base.meshComponents[0]->primitiveType, kPrimitiveLines);

  // An empty list is a valid request: it succeeds and leaves the object with no components and a
  // null array, not an array of length zero.
  ASSERT_TRUE(visobjOwnComponents(&object.base, kPrimitiveLines, {}));
  EXPECT_EQ(object.base.meshComponentCount, 0);
  EXPECT_EQ(object.base.meshComponents, nullptr);
  destroyVisobj(&object.base);
}

TEST(VisobjMeshComponents, AModelsComponentIsNeverTakenAsTheObjectsOwn) {
  // An object drawing a model's one component, of the very shape asked for,
  // gets a component of its own to write into: the model's stays the model's.
  Model model;
  // Four vertices and six indices, chosen to equal the shape requested further down. With any
  // other shape the component would be replaced for not matching, and the test would prove nothing
  // about ownership.
  std::vector<Vertex> vertices(4);
  std::vector<uint16_t> indices{0, 2, 1, 0, 3, 2};
  MeshComponent* models = model.addComponent(vertices, indices, kPrimitiveTriangles);
  ASSERT_NE(models, nullptr);
  Visobj2dRecord object{};
  initVisobj2d(&object);
  // The object now draws the model's component without owning it.
  visobjUseModelComponents(&object.base, &model);
  ASSERT_EQ(object.base.meshComponentCount, 1);
  // By shape alone the model's component would be a match, so the ownership flag has to be looked
  // at as well. Returning it would let this object overwrite vertices that belong to the model and
  // to whatever else draws it.
  MeshComponent* own = visobjOwnSingleComponent(&object.base, kPrimitiveTriangles, 4, 6);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, models);
  EXPECT_TRUE(object.base.ownsMeshComponents);
  // Only the object's own component may be freed here. The checks that follow read the model's
  // component afterwards.
  destroyVisobj(&object.base);
  EXPECT_EQ(model.components.size(), 1u);
  EXPECT_EQ(model.components[0]->vertexCount, 4) << "the model's component is untouched";
}

TEST(VisobjMeshComponents, DefaultSizeCopiesNativeOnlyWhenUnset) {
  Visobj2dRecord object{};
  initVisobj2d(&object);
  object.native = {30.0f, 40.0f};
  visobj2dDefaultSize(&object);
  EXPECT_EQ(object.size.x, 30.0f);
  // The size is already (30, 40) from the first call, so the new native size must not replace it:
  // size.y stays 40 and does not become 1. A size that was set on purpose is kept in the same way.
  object.native = {1.0f, 1.0f};
  visobj2dDefaultSize(&object);
  EXPECT_EQ(object.size.y, 40.0f);
}

}  // namespace
}  // namespace quarix
