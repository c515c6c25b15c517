// The render walk gathers an effect's parameters for each object it draws
// with that effect, the effect inherited down the tree; the lists follow the
// effect's children from one frame to the next.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/frame_pump.h"
#include "renderers/null/null_renderer.h"
#include "scene/effect_natives.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Hands out one shader the test keeps, as the OpenGL renderer's would be.
class OneShader final : public EffectShading {
public:
  // Returns the address of the fixture's own member on every call, so whatever the walk writes to
  // its shader can be read back through shading.shader afterwards.
  Shader* createShader() override { return &shader; }
  ShadingRenderer activeRenderer() override { return ShadingRenderer::openGl; }
  NullShader shader;
};

class CountingRenderer : public NullRenderer {
public:
  CountingRenderer() : NullRenderer(nullptr) {
    viewportX1 = 800;
    viewportY1 = 600;
  }
  // Counts the mesh and returns 0 without drawing, so the total shows how many objects the walk
  // got as far as drawing.
  int drawMesh(const Mat4&, const Mat4&, const Mat4&, uint32_t, int32_t, MeshComponent*) override {
    ++draws;
    return 0;
  }
  int draws = 0;
};

// The effect holds one uniform and one technique with a single pass. Only lit names the effect, so
// kid can get it through its parent alone. The uniform later is created but left outside the
// effect until the test adds it.
constexpr const char* kScene =
    "INSTANCE effect glow\nEND\nINSTANCE uniform_float2 offset\nEND\nINSTANCE technique shading\nEND\n"
    "INSTANCE pass only\nEND\nglow.add(offset)\nglow.add(shading)\nshading.add(only)\n"
    "shading.profile = technique.glsl\nonly.fragment_program = \"void main() {}\"\n"
    "offset.x = 4\noffset.y = 2\n"
    "INSTANCE visobj_2d lit\nEND\nINSTANCE visobj_2d kid\nEND\nlit.add(kid)\nlit.effect = glow\n"
    "INSTANCE uniform_float later\nEND\n";

int32_t drawNow(VisobjRecord*) { return 0; }

class LayerEffects : public ::testing::Test {
protected:
  void SetUp() override {
    previousShading_ = services().install<EffectShading>(&shading);
    ASSERT_TRUE(pump.load(kScene)) << pump.printed();
    for (const char* name : {"lit", "kid"}) {
      auto* object = reinterpret_cast<Visobj2dRecord*>(const_cast<ScriptObject*>(pump.object(name)));
      ASSERT_NE(object, nullptr) << name;
      object->size = {10, 10};
      object->base.renderCallback = &drawNow;
      ASSERT_NE(visobjOwnSingleComponent(&object->base, kPrimitiveTriangleStrip, 4, 4), nullptr);
    }
    previousRenderer_ = quarixContext().renderer;
    quarixContext().renderer = &renderer;
  }
  void TearDown() override {
    // The context and the service registry outlive the fixture, so both pointers must go back
    // before its members are destroyed.
    quarixContext().renderer = previousRenderer_;
    services().install<EffectShading>(previousShading_);
  }

  // Declared ahead of the pump and so destroyed after it: the shader outlives the loaded scene
  // that was handed its address.
  OneShader shading;
  test::FramePump pump;
  CountingRenderer renderer;
  Renderer* previousRenderer_ = nullptr;
  EffectShading* previousShading_ = nullptr;
};

TEST_F(LayerEffects, DrawnObjectsHandTheirEffectsChildrenToItsShader) {
  pump.layer().renderTree(nullptr, true, true);
  // Two draws, lit and kid, yet the lists below hold a single entry: drawing a second object with
  // the same effect does not append the uniform again.
  EXPECT_EQ(renderer.draws, 2);
  NullShader& shader = shading.shader;
  ASSERT_EQ(shader.vertexParameters.size(), 1u);
  EXPECT_EQ(shader.vertexParameters[0].name, "offset");
  EXPECT_EQ(shader.vertexParameters[0].kind, 2);
  EXPECT_EQ(shader.vertexParameters[0].values[0], 4.0f);
  EXPECT_EQ(shader.vertexParameters[0].values[1], 2.0f);
  EXPECT_EQ(shader.fragmentParameters.size(), 1u);
  EXPECT_EQ(shader.fragmentSource, "void main() {}");

  // A uniform added between frames shows in the next one.
  ASSERT_EQ(pump.layer().eval("glow.add(later)\n"), 0) << pump.printed();
  pump.layer().renderTree(nullptr, true, true);
  // Two entries and not three: the second frame does not pile its parameters on top of those left
  // by the first.
  ASSERT_EQ(shader.vertexParameters.size(), 2u);
  EXPECT_EQ(shader.vertexParameters[1].name, "later");
  EXPECT_EQ(shader.vertexParameters[1].kind, 1);
}

}  // namespace
}  // namespace quarix
