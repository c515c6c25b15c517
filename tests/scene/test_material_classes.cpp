// The classes material and mesh_component as the code generator lays them
// out must be the records the natives and the renderers read; assigning a
// mesh_component shares its arrays; an object's material reaches the
// component it draws.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cstddef>
#include <string>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "objects/core/map_support.h"
#include "scene/material_natives.h"
#include "scene/visobj_natives.h"
#include "scene3d/mesh_components.h"
#include "types/record_offsets.h"

namespace quarix {

namespace {

// Compares the struct layouts the code generator produces with the C++ records, and runs the
// material and mesh component natives on records built by hand. The fixture tests look up type
// descriptors in their own Types object, while the plain tests need no Types and call the natives
// directly. The object tests let visobjOwnSingleComponent make the component, give the object a
// material or a map of them, call visobjApplyMaterial, and then read the component's material.
// Materials live on the stack and are passed by address, so they have to outlive the object that
// points to them.
class MaterialClassesTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so these steps run on a new Types every time
  // and no layout carries over from one test to the next.
  void SetUp() override {
    types.beginModule("scene");
    types.pushScope();
    types.declareBuiltinTypes();
    // Comes after the declarations: a class that is only declared can be an opaque LLVM struct,
    // which has no size and no offsets to compare.
    types.layoutPendingClasses(true);
  }

  // Asks the JIT's data layout, so alignment and padding are the ones its compiled code uses. The
  // code has to name a struct type that already has a body; llvm::cast does not accept another
  // kind of type.
  const llvm::StructLayout* layoutOf(TypeCode code) {
    auto* structType = llvm::cast<llvm::StructType>(types.llvmType(code));
    return Jit::instance().dataLayout().getStructLayout(structType);
  }

  Types types;
};

TEST_F(MaterialClassesTest, RecordsMatchTheCompiledLayouts) {
  const TypeDescriptor* material = types.typeDescriptor(kClassMaterial);
  ASSERT_NE(material, nullptr);
  // Stops here if the struct has no body, because every offset below would be meaningless.
  ASSERT_FALSE(llvm::cast<llvm::StructType>(material->llvmType)->isOpaque());
  // Pairs a member name as the code generator spells it with the offset the C++ compiler gives the
  // matching field.
  struct Expected {
    const char* name;
    size_t offset;
  };
  // The texture slots are separate members on one side and one array on the other. Checking
  // texture3 at three TextureRecord sizes past texture0 therefore also checks the stride between
  // slots.
  const Expected members[] = {
      {"ambient", offsetof(Material, ambient)},
      {"emissive", offsetof(Material, emissive)},
      {"transparent_alpha_ref", offsetof(Material, transparentAlphaRef)},
      {"texture0", offsetof(Material, texture)},
      {"texture3", offsetof(Material, texture) + 3 * sizeof(TextureRecord)},
      {"effect", offsetof(Material, effect)},
      {"render_mode", offsetof(Material, renderMode)},
      {"smoothing_group", offsetof(Material, smoothingGroup)},
      {"gouraud_shading", offsetof(Material, gouraudShading)},
      {"backface_culling", offsetof(Material, backfaceCulling)},
      {"transparent_alpha_channel", offsetof(Material, transparentAlphaChannel)},
  };
  // EXPECT lets the loop go on after a mismatch, and the name in the message tells which members
  // moved.
  for (const Expected& member : members) {
    EXPECT_EQ(test::memberOffset(material, member.name), static_cast<int64_t>(member.offset)) << member.name;
  }
  // Offsets alone would miss an extra member or different padding at the end of the record; the
  // total size shows both.
  EXPECT_EQ(types.typeSize(kClassMaterial), sizeof(Material));
  EXPECT_EQ(types.typeSize(kClassTexture), sizeof(TextureRecord));

  const TypeDescriptor* component = types.typeDescriptor(kTypeMeshComponent);
  ASSERT_NE(component, nullptr);
  const Expected fields[] = {
      {"centre", offsetof(MeshComponent, centre)},
      {"native", offsetof(MeshComponent, native)},
      {"primitive_type", offsetof(MeshComponent, primitiveType)},
      {"index_count", offsetof(MeshComponent, indexCount)},
      {"vertices", offsetof(MeshComponent, vertices)},
      {"indices", offsetof(MeshComponent, indices)},
      {"bone_weights", offsetof(MeshComponent, boneWeights)},
      {"VBO", offsetof(MeshComponent, vbo)},
  };
  for (const Expected& field : fields) {
    EXPECT_EQ(test::fieldOffset(component, field.name), static_cast<int64_t>(field.offset)) << field.name;
  }
  // The embedded material is checked by its position in the LLVM struct, not by name. An element
  // added or removed before index 2 breaks this line even if the C++ record changes in step.
  EXPECT_EQ(layoutOf(kTypeMeshComponent)->getElementOffset(2), offsetof(MeshComponent, material));
  EXPECT_EQ(types.typeSize(kTypeMeshComponent), sizeof(MeshComponent)) << "a script's value holds the whole record";
}

TEST_F(MaterialClassesTest, ConstantsAreTheRenderModesThenThePresets) {
  const TypeDescriptor* material = types.typeDescriptor(kClassMaterial);
  ASSERT_NE(material, nullptr);
  // Three constants come first, so preset i is found at constants[3 + i]. This is an ASSERT
  // because the lines below index the list up to that size.
  ASSERT_EQ(material->constants.size(), 3 + materialPresets().size());
  EXPECT_EQ(material->constants[2]->name, "solid_wireframe");
  EXPECT_EQ(material->constants[2]->code, kTypeInt32);
  // A preset constant is typed as a reference to a material, not as a material value, whereas the
  // constant at index 2 is a plain int32.
  const TypeCode reference = types.pointerTypeOfCode(kClassMaterial);
  for (size_t i = 0; i < materialPresets().size(); ++i) {
    EXPECT_EQ(material->constants[3 + i]->name, materialPresets()[i].name);
    EXPECT_EQ(material->constants[3 + i]->code, reference) << materialPresets()[i].name;
  }
}

TEST(MaterialPresets, RecordsCarryTheirClassLayerAndName) {
  // Only the address of this variable matters: it stands for a layer and has to come back
  // unchanged in the header.
  int layer = 0;
  const MaterialPreset& pearl = materialPresets()[3];
  Material* made = makePresetMaterial(pearl, kClassMaterial, &layer);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->header.type, kClassMaterial);
  EXPECT_EQ(made->header.layer, &layer);
  // Only the sign is checked, since the test does not fix which number the name gets.
  EXPECT_GE(made->header.nameRef, 0);
  EXPECT_FLOAT_EQ(made->shininess, 11.264f);
  EXPECT_EQ(made->emissive, 0x000000FFu);
  EXPECT_FLOAT_EQ(made->transparentAlphaRef, 1.0f);
  // A second call with the same arguments has to give another address, so changing one record
  // cannot change the other.
  EXPECT_NE(makePresetMaterial(pearl, kClassMaterial, &layer), made) << "every program gets records of its own";
}

TEST(MaterialAssignment, TargetKeepsItsClassAndLayer) {
  Material source;
  initMaterial(source);
  // The header fields are nameRef, layer and type, in that order. Source and target differ in all
  // three, so the checks can tell which side each value came from; the two layer addresses are
  // made up as markers.
  source.header = {5, reinterpret_cast<void*>(0x10), 99};
  source.texture[2].lodBias = 1.5f;
  Material target;
  initMaterial(target);
  target.header = {-1, reinterpret_cast<void*>(0x20), 14};
  // The name reference travels with the values, from -1 to 5, while layer 0x20 and type 14 stay
  // the target's own.
  assignMaterial(&target, &source);
  EXPECT_EQ(target.header.nameRef, 5);
  EXPECT_EQ(target.header.layer, reinterpret_cast<void*>(0x20));
  EXPECT_EQ(target.header.type, 14);
  EXPECT_FLOAT_EQ(target.texture[2].lodBias, 1.5f);
  assignMaterial(&target, nullptr);  // logged, nothing happens
  // Puts the values back to their defaults, so texture slot 2 goes from 1.5 to 0, but nameRef
  // stays the 5 that the assignment brought.
  initMaterialObject(&target);
  EXPECT_EQ(target.header.nameRef, 5) << "the constructor keeps the header";
  EXPECT_FLOAT_EQ(target.texture[2].lodBias, 0.0f);
}

TEST(MeshComponentAssignment, BothValuesShareTheArrays) {
  MeshComponent* made = createMeshComponent(kPrimitiveTriangles, 4, 6);
  ASSERT_NE(made, nullptr);
  made->material.diffuse = 0x11223344u;
  made->centre = {1.0f, 2.0f, 3.0f};
  // Starts zeroed, so the pointers and counts checked below can only come from the assignment.
  MeshComponent copy{};
  // The record is copied with its array pointers, not the arrays behind them. Counts, centre and
  // material become the copy's own values, while vertices and indices point to the same memory as
  // before.
  meshComponentAssign(&copy, made);
  EXPECT_EQ(copy.vertices, made->vertices);
  EXPECT_EQ(copy.indices, made->indices);
  EXPECT_EQ(copy.vertexCount, 4);
  EXPECT_EQ(copy.material.diffuse, 0x11223344u);
  EXPECT_FLOAT_EQ(copy.centre.z, 3.0f);
  copy.vertices[2].position.x = 7.0f;
  EXPECT_FLOAT_EQ(made->vertices[2].position.x, 7.0f) << "a change through one is seen through the other";
  meshComponentAssign(&copy, nullptr);  // logged, nothing happens
  // Called for one of the two values only, because both hold the same array pointers; those in
  // copy are not to be used after this.
  destroyMeshComponent(made);
}

// visobjApplyMaterial copies the object's colours, reals, texture slots,
// render mode and four switches; the component keeps the rest.
TEST(VisobjApplyMaterial, CopiesWhatTheObjectDecides) {
  Visobj2dRecord object{};
  initVisobj2d(&object);
  MeshComponent* component = visobjOwnSingleComponent(&object.base, kPrimitiveTriangles, 4, 6);
  ASSERT_NE(component, nullptr);
  // These values differ from what the material applied later holds or are checked afterwards, so
  // it shows which ones the component keeps. The lodBias of 9 is the opposite case and has to be
  // overwritten.
  component->material.smoothingGroup = 3;
  component->material.zbuffer = false;
  component->material.additiveColor = true;
  component->material.texture[0].lodBias = 9.0f;
  int effect = 0;
  object.base.calculatedEffect = &effect;

  // The object has no material yet, so only the effect pointer is set and the lodBias of 9 stays.
  visobjApplyMaterial(&object.base, 0);
  EXPECT_EQ(component->material.effect, &effect) << "the effect, even without a material";
  EXPECT_FLOAT_EQ(component->material.texture[0].lodBias, 9.0f);

  Material red;
  initMaterial(red);
  red.diffuse = 0xFF0000FFu;
  red.shininess = 4.0f;
  red.texture[3].scale = {2.0f, 2.0f, 2.0f};
  red.renderMode = kRenderModeWireframe;
  red.backfaceCulling = true;
  red.lighting = false;
  // These three must not reach the component: it keeps smoothing group 3 instead of 8, and both
  // switches stay false.
  red.smoothingGroup = 8;
  red.trilinearFilter = true;
  red.transparentAlphaChannel = true;
  object.base.material = &red;
  visobjApplyMaterial(&object.base, 0);
  const Material& drawn = component->material;
  EXPECT_EQ(drawn.diffuse, 0xFF0000FFu);
  EXPECT_FLOAT_EQ(drawn.shininess, 4.0f);
  EXPECT_FLOAT_EQ(drawn.texture[3].scale.y, 2.0f);
  // Slots are copied whole: the 9 set earlier gives way to the default 0 of red's slot 0, which
  // the test never touched.
  EXPECT_FLOAT_EQ(drawn.texture[0].lodBias, 0.0f);
  EXPECT_EQ(drawn.renderMode, kRenderModeWireframe);
  EXPECT_TRUE(drawn.backfaceCulling);
  EXPECT_FALSE(drawn.lighting);
  EXPECT_EQ(drawn.smoothingGroup, 3);
  EXPECT_FALSE(drawn.zbuffer);
  EXPECT_TRUE(drawn.additiveColor);
  EXPECT_FALSE(drawn.trilinearFilter);
  EXPECT_FALSE(drawn.transparentAlphaChannel);
  EXPECT_EQ(drawn.effect, &effect);

  visobjApplyMaterial(&object.base, 1);   // no such component
  // A negative index and a null object have to return quietly, like the index past the end; there
  // is no result to check beyond the calls coming back.
  visobjApplyMaterial(&object.base, -1);
  visobjApplyMaterial(nullptr, 0);
  destroyVisobj(&object.base);
}

TEST(VisobjApplyMaterial, TheMapOfMaterialsComesFirst) {
  Visobj2dRecord object{};
  initVisobj2d(&object);
  MeshComponent* component = visobjOwnSingleComponent(&object.base, kPrimitiveTriangles, 4, 6);
  ASSERT_NE(component, nullptr);
  Material own;
  initMaterial(own);
  own.diffuse = 0x0000FFFFu;
  Material mapped;
  initMaterial(mapped);
  mapped.diffuse = 0x00FF00FFu;
  object.base.material = &own;
  // The handle starts null and i32IndexCreate fills it in through the pointer, so it can be stored
  // in the object only after the first entry exists. That entry has key 1, while the component
  // drawn is number 0.
  MapHandle* materials = nullptr;
  *static_cast<void**>(i32IndexCreate(&materials, kObjectElement, 1)) = &mapped;
  object.base.materials = materials;

  visobjApplyMaterial(&object.base, 0);
  // The colour is the component's earlier one, neither mapped's nor own's 0x0000FFFF: once a map
  // is set, a missing key does not fall back to the object's single material.
  EXPECT_EQ(component->material.diffuse, 0xCCCCCCFFu) << "the map has no entry 0: nothing is copied";
  *static_cast<void**>(i32IndexCreate(&materials, kObjectElement, 0)) = &mapped;
  // Key 0 was added through the local handle after the object got its copy, so this also needs
  // both handles to name the same map.
  visobjApplyMaterial(&object.base, 0);
  EXPECT_EQ(component->material.diffuse, 0x00FF00FFu);
  destroyVisobj(&object.base);
}

}  // namespace
}  // namespace quarix
