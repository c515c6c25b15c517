// A model built through ModelBuilder with two materials, drawn by the
// OpenGL renderer: gathered into 2-D batches (identity view) and drawn
// alone from buffer objects (a camera's view) give the same pixels, and
// each half takes its own material's colour.
#include <GL/glew.h>

#include "gl_test_fixture.h"
#include "objects/values/matrix_ops.h"
#include "scene3d/model_builder.h"

namespace quarix {
namespace {

class OpenGLModel : public GlRendererTest {
protected:
  // Two quads side by side over the whole window: the left one in the
  // first material, the right one in the second.
  void build(ModelBuilder& builder, uint32_t left, uint32_t right) {
    builder.currentMaterial.lighting = false;
    builder.beginQuads();
    const uint32_t colours[2] = {left, right};
    for (int half = 0; half < 2; ++half) {
      builder.currentMaterial.diffuse = colours[half];
      builder.materialChanged = true;
      const float x0 = half * kWidth / 2.0f, x1 = x0 + kWidth / 2.0f;
      builder.vertex({x0, 0, 0}, {0, 0});
      builder.vertex({x1, 0, 0}, {1, 0});
      builder.vertex({x1, kHeight, 0}, {1, 1});
      builder.vertex({x0, kHeight, 0}, {0, 1});
    }
    builder.commit();
  }
  void drawModel(const Model& model, const Mat4& view) {
    for (MeshComponent* component : model.components)
      ASSERT_EQ(renderer_->drawMesh(projection_, view, identity_, 0xFFFFFFFFu, 1, component), 0);
  }
};

TEST_F(OpenGLModel, TwoMaterialsDrawTheirOwnColoursGatheredAndAlone) {
  ModelBuilder model;
  build(model, 0x00FF00FF, 0x80FF40FF);
  ASSERT_EQ(model.components.size(), 2u);
  // The view of a camera that looks straight at the model: not the
  // identity, so nothing is gathered, yet the very same picture.
  Mat4 cameraView{};
  mat4::setLookAt(cameraView, {0, 0, 10}, {0, 0, 0}, {0, 1, 0});
  struct Case {
    const char* how;
    const Mat4* view;
  };
  const Case cases[] = {{"gathered", &identity_}, {"alone, from buffers", &cameraView}};
  for (const Case& c : cases) {
    renderer_->setClearColor(0x204060FF);
    renderer_->beginFrame();
    useWindowProjection();
    drawModel(model, *c.view);
    EXPECT_TRUE(near(pixel(kWidth / 4, kHeight / 2), {0, 255, 0, 255})) << c.how;
    EXPECT_TRUE(near(pixel(3 * kWidth / 4, kHeight / 2), {128, 255, 64, 255})) << c.how;
    renderer_->endFrame();
  }
}

}  // namespace
}  // namespace quarix
