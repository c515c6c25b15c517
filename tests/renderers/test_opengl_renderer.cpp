// The OpenGL renderer drawing known scenes, read back at probe pixels.
#include <GL/glew.h>

#include <functional>

#include "gl_test_fixture.h"
#include "renderers/opengl/glx_surface.h"

namespace quarix {
namespace {

using OpenGLRenderer_ = GlRendererTest;

// The fixture has already built the renderer, so this test looks at what set-up left behind: log
// lines, public fields, and GL state asked for directly with glGet calls.
TEST_F(OpenGLRenderer_, ConstructionLogsTheRendererText) {
  const std::string& text = renderer_->rendererText();
  // Searching backwards from position 0 can match only at position 0, so this is a test for a
  // prefix.
  EXPECT_EQ(text.rfind("OpenGL ", 0), 0u) << text;
  EXPECT_TRUE(log_.contains("info: " + text + "\n"));
  EXPECT_TRUE(log_.contains("info: GLEW 2."));
  EXPECT_TRUE(log_.contains("info: GLEW initialization ; "));
  EXPECT_TRUE(renderer_->stencilAvailable);
  EXPECT_GE(renderer_->maxLights, 8);
  EXPECT_GT(renderer_->maxTextureSize(), 0);
  // Read as 0xRRGGBBAA, red is 0x11 and alpha 0x44. On a little-endian machine 0x44332211 lies in
  // memory as 11 22 33 44, the order GL reads for RGBA bytes.
  EXPECT_EQ(renderer_->toNativeColor(0x11223344), 0x44332211u) << "bytes in memory: red, green, blue, alpha";
  // A fresh GL context has GL_LESS and a point size of 1, so both values below must have been set
  // by the renderer. GL_LEQUAL lets a later quad at the same depth replace an earlier one where
  // depth testing is on.
  GLint depthFunction = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
  EXPECT_EQ(depthFunction, GL_LEQUAL);
  GLfloat pointSize = 0;
  glGetFloatv(GL_POINT_SIZE, &pointSize);
  EXPECT_FLOAT_EQ(pointSize, 5.0f);
}

TEST_F(OpenGLRenderer_, ClearColour) {
  // Nothing is drawn in this test, so the probes show the cleared window alone.
  renderer_->setClearColor(0x336699FF);
  ASSERT_EQ(renderer_->beginFrame(), 0);
  EXPECT_TRUE(near(pixel(5, 5), {0x33, 0x66, 0x99, 0xFF}));
  EXPECT_TRUE(near(pixel(120, 120), {0x33, 0x66, 0x99, 0xFF}));
  EXPECT_EQ(renderer_->endFrame(), 0);
  EXPECT_EQ(renderer_->frameCount, 1);
  EXPECT_EQ(renderer_->presentAndShow(), 0);
}

// Source: tint red at alpha 0x80; destination: grey 0x80 at alpha 0x80.
TEST_F(OpenGLRenderer_, TintedQuadInEachBlendMode) {
  // Worked through for mode 1: red is 255·0.5 + 128·0.5 = 192, green is 0 + 128·0.5 = 64. For mode
  // 13: red is 255·0.5 − 128·0.5 = 64, while green would be −64 and is clamped to 0. At an alpha
  // of about one half, a and 1 − a agree, so modes 1 and 6 share a result.
  const struct {
    int32_t mode;
    Rgba expected;
  } rows[] = {
      {0, {255, 0, 0, 128}},   // no blending: the source
      {1, {192, 64, 64, 0}},   // s·a + d·(1 − a)
      {2, {255, 128, 128, 0}}, // s·(1 − a) + d
      {3, {255, 128, 128, 0}}, // s + d
      {6, {192, 64, 64, 0}},   // s·a + d·a
      {8, {255, 128, 128, 0}}, // max(s, d)
      {13, {64, 0, 0, 0}},     // s·dst alpha − d·(1 − d), clamped
      {20, {255, 128, 128, 0}},// s·a + d
  };
  for (const auto& row : rows) {
    // Blending reads what is already in the window, so each row needs a fresh grey background;
    // otherwise the result of one mode would become the destination of the next.
    renderer_->setClearColor(0x80808080);
    renderer_->beginFrame();
    draw(quad(0, 0, kWidth, kHeight), 0xFF000080, row.mode);
    EXPECT_TRUE(near(pixel(64, 64), row.expected)) << "blend mode " << row.mode;
    renderer_->endFrame();
  }
}

TEST_F(OpenGLRenderer_, EraserKeepsTheFunctionOfTheModeBefore) {
  renderer_->setClearColor(0x80808080);
  renderer_->beginFrame();
  draw(quad(0, 0, 64, kHeight), 0xFF000080, 3);
  // Mode 21 has no blend function of its own, so its result depends on the draw before it. The
  // mode 3 draw has to come first: adding gives 255 in red and leaves the grey's 128 in green and
  // blue.
  draw(quad(64, 0, kWidth, kHeight), 0xFF000080, 21);
  EXPECT_TRUE(near(pixel(32, 64), {255, 128, 128, 0}));
  EXPECT_TRUE(near(pixel(96, 64), {255, 128, 128, 0})) << "mode 21 after mode 3 adds";
}

// A reference of 0.99 would reject both quads if it were used as it stands. 0x70 is 112/255 and
// 0xA0 is 160/255, one on each side of 0.5. Mode 0 does not blend, so a fragment that passes is
// written in full and a rejected one leaves the cleared black.
TEST_F(OpenGLRenderer_, AlphaReferenceBelowOneTestsAtOneHalf) {
  renderer_->beginFrame();
  MeshComponent* faint = quad(0, 0, 64, kHeight);
  faint->material.transparentAlphaRef = 0.99f;
  MeshComponent* strong = quad(64, 0, kWidth, kHeight);
  strong->material.transparentAlphaRef = 0.99f;
  draw(faint, 0xFFFFFF70, 0);   // alpha 0.44: rejected
  draw(strong, 0xFFFFFFA0, 0);  // alpha 0.63: passes although below 0.99
  EXPECT_TRUE(near(pixel(32, 64), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(96, 64), {255, 255, 255, 255}));
}

TEST_F(OpenGLRenderer_, LinearFog) {
  // The quad lies 75 units in front of the eye, so linear fog keeps (100 − 75) / (100 − 50) = 0.5
  // of its red and takes the other half from the blue fog colour: 128, 0, 128.
  renderer_->setFog(true, 0x0000FFFF, true, 50.0f, 100.0f, 0.01f, false, false);
  renderer_->beginFrame();
  draw(quad(0, 0, kWidth, kHeight, -75.0f), 0xFF0000FF, 0);
  EXPECT_TRUE(near(pixel(64, 64), {128, 0, 128, 255})) << "halfway between start and end";
  renderer_->setFog(false, 0x0000FFFF, true, 50.0f, 100.0f, 0.01f, false, false);
  // The window is not cleared in between. This opaque quad has the same depth and covers the
  // fogged one, so pure red proves that setFog takes effect in the middle of a frame.
  draw(quad(0, 0, kWidth, kHeight, -75.0f), 0xFF0000FF, 0);
  EXPECT_TRUE(near(pixel(64, 64), {255, 0, 0, 255}));
}

// The light's ambient part is black, so the brightness of a lit probe comes from the diffuse
// colour passed in. The light is returned by value, which lets a test change its own copy.
Light directionalLight(uint32_t diffuse) {
  Light light;
  initLightDirectional(light);
  light.placement.position = {0.0f, 0.0f, 1.0f};
  light.members.ambient = 0x000000FF;
  light.members.diffuse = diffuse;
  return light;
}

TEST_F(OpenGLRenderer_, DirectionalLightAndTheModelViewAfterIt) {
  renderer_->beginFrame();
  MeshComponent* lit = quad(0, 0, kWidth, kHeight);
  lit->material.lighting = true;
  lit->material.ambient = 0x000000FF;
  // This draw has no probe; it puts the quad's model-view in place before the light is added. GL
  // transforms a light's position by the current model-view, so adding the light can disturb that
  // matrix, and the second draw must not inherit the change.
  draw(lit);
  Light light = directionalLight(0x808080FF);
  // The light's own matrices move it far away; the quad drawn next must not.
  light.placement.world.m[12] = 5000.0f;
  // Writing an element of the matrix does not change this flag, so it is cleared by hand to mark
  // the matrix as a real transform.
  light.placement.world.identity = false;
  ASSERT_EQ(renderer_->addLight(&light), 0);
  renderer_->setClearColor(0x000000FF);
  renderer_->beginFrame();
  draw(lit);
  EXPECT_TRUE(near(pixel(64, 64), {128, 128, 128, 255})) << "lit, and where it was drawn before";
  ASSERT_EQ(renderer_->clearLights(), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

// Light numbers run from 1 to maxLights − 1. With a limit of 8 that makes seven lights: the
// ambient one and six directional ones.
TEST_F(OpenGLRenderer_, LightsStartAtLightOneAndStopBeforeTheLimit) {
  Light ambient;
  initLight(ambient);
  ambient.members.lightType = kLightAmbient;
  ambient.members.ambient = 0x204060FF;
  ASSERT_EQ(renderer_->addLight(&ambient), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1)) << "an ambient light takes a number but no GL light";
  EXPECT_EQ(renderer_->ambientColor, 0x204060FFu);
  Light light = directionalLight(0xFFFFFFFF);
  // The count starts at 1 for the ambient light added above. The loop ends only because addLight
  // returns something other than 0 once the numbers are used up.
  int added = 1;
  while (renderer_->addLight(&light) == 0) ++added;
  EXPECT_EQ(added, renderer_->maxLights - 1);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  // The ambient light took number 1, so the first directional light is GL_LIGHT2.
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  renderer_->clearLights();
  // The GL_LIGHTi names are consecutive values, so adding i visits each light up to the limit.
  for (int i = 0; i < renderer_->maxLights; ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
}

TEST_F(OpenGLRenderer_, SpotLightShinesFromItsWorldPosition) {
  // Fixed-function lighting is worked out at the vertices. A plain quad has them only at its
  // corners, all outside the cone, and would stay dark in the middle; the grid puts vertices under
  // the spot.
  MeshComponent* floor = grid(0, 0, kWidth, kHeight, 32);
  floor->material.lighting = true;
  floor->material.ambient = 0x000000FF;
  Light spot;
  initLight(spot);
  spot.members.lightType = kLightSpot;
  spot.members.ambient = 0x000000FF;
  spot.members.diffuse = 0xFFFFFFFF;
  spot.members.constantAttenuation = 1.0f;
  spot.members.linearAttenuation = 0.0f;
  // From a height of 50 above a floor at z = 0, a half-angle of 20 degrees reaches 50·tan 20° ≈ 18
  // units from the centre. The dark probe at (4, 4) is about 85 units away.
  spot.members.falloffAngle = 20.0f;
  spot.placement.position = {0.0f, 0.0f, -1.0f};  // the direction it shines in
  spot.placement.world.m[12] = 64.0f;
  spot.placement.world.m[13] = 64.0f;
  spot.placement.world.m[14] = 50.0f;
  // As with the directional light, elements were written directly, so the identity flag must be
  // cleared along with them.
  spot.placement.world.identity = false;
  ASSERT_EQ(renderer_->addLight(&spot), 0);
  renderer_->beginFrame();
  draw(floor);
  EXPECT_GT(pixel(64, 64)[0], 200) << "under the spot";
  EXPECT_LT(pixel(4, 4)[0], 10) << "outside its 20 degree cone";
}

TEST_F(OpenGLRenderer_, RenderModesAndWireframe) {
  renderer_->beginFrame();
  MeshComponent* solid = quad(16, 16, 112, 112);
  solid->material.renderMode = kRenderModeWireframe;
  draw(solid);
  // The probe avoids the outline and both possible diagonals of the quad, x = y and x + y = 128,
  // so it stays black whichever way the quad is split into triangles.
  EXPECT_TRUE(near(pixel(80, 40), {0, 0, 0, 255})) << "wireframe leaves the inside empty";
  MeshComponent* empty = quad(0, 0, 10, 10);
  // An empty component counts as success and returns 0, whereas an unknown primitive type is an
  // error and returns −1.
  empty->indexCount = 0;
  EXPECT_EQ(renderer_->drawMeshComponent(empty), 0) << "no indices: nothing drawn";
  MeshComponent* bad = quad(0, 0, 10, 10);
  bad->primitiveType = 9;
  EXPECT_EQ(renderer_->drawMeshComponent(bad), -1);
  // The material goes back to normal so that lines in the next frame can come only from the
  // environment's switch.
  solid->material.renderMode = kRenderModeNormal;
  environment_.wireframe = true;
  renderer_->beginFrame();
  draw(solid);
  EXPECT_TRUE(near(pixel(80, 40), {0, 0, 0, 255})) << "show_wireframe draws lines";
}

TEST_F(OpenGLRenderer_, StencilClip) {
  renderer_->beginFrame();
  // Mode 1 makes the following draws the mask, mode 2 keeps later draws inside it, mode 3 keeps
  // them outside it, and mode 0 ends the clipping. The mask must be drawn before mode 2 or 3 is
  // chosen.
  ASSERT_EQ(renderer_->setStencilMode(1), 0);
  draw(quad(0, 0, 64, kHeight));
  ASSERT_EQ(renderer_->setStencilMode(2), 0);
  draw(quad(0, 0, kWidth, kHeight), 0xFF0000FF);
  EXPECT_TRUE(near(pixel(32, 64), {255, 0, 0, 255})) << "inside the mask";
  EXPECT_TRUE(near(pixel(96, 64), {0, 0, 0, 255})) << "outside the mask";
  ASSERT_EQ(renderer_->setStencilMode(3), 0);
  draw(quad(0, 0, kWidth, kHeight), 0x00FF00FF);
  // If drawing in mode 3 altered the stencil, this second quad would be rejected and the probe
  // would still be green.
  draw(quad(0, 0, kWidth, kHeight), 0x0000FFFF);
  EXPECT_TRUE(near(pixel(96, 64), {0, 0, 255, 255})) << "outside, drawn twice";
  EXPECT_TRUE(near(pixel(32, 64), {255, 0, 0, 255}));
  ASSERT_EQ(renderer_->setStencilMode(0), 0);
  draw(quad(0, 0, kWidth, kHeight), 0xFFFFFFFF);
  EXPECT_TRUE(near(pixel(96, 64), {255, 255, 255, 255})) << "clipping off";
}

TEST_F(OpenGLRenderer_, NestedClipAfterADrawInsideTheMask) {
  renderer_->beginFrame();
  renderer_->setStencilMode(1);
  draw(quad(0, 0, 64, kHeight));
  renderer_->setStencilMode(2);
  draw(quad(0, 0, kWidth, kHeight), 0xFF0000FF);
  // The second mask starts after a draw has already gone through the first one. The new mask
  // covers only y below 64, so (32, 96) lies in the outer mask alone and must keep its red.
  renderer_->setStencilMode(1);
  draw(quad(0, 0, 64, 64));
  renderer_->setStencilMode(2);
  draw(quad(0, 0, kWidth, kHeight), 0x00FF00FF);
  EXPECT_TRUE(near(pixel(32, 32), {0, 255, 0, 255})) << "inside the nested mask";
  EXPECT_TRUE(near(pixel(32, 96), {255, 0, 0, 255})) << "the outer clip's drawing stays";
  renderer_->setStencilMode(0);
}

TEST_F(OpenGLRenderer_, StencilModeTwoRestoresTheColourMask) {
  renderer_->beginFrame();
  // The mask is set after beginFrame because glClear obeys the colour mask too; set earlier, it
  // would keep the clear from reaching green and blue.
  renderer_->setColorMask(1 | 8);  // red and alpha only
  renderer_->setStencilMode(1);
  draw(quad(0, 0, kWidth, kHeight));
  renderer_->setStencilMode(2);
  draw(quad(0, 0, kWidth, kHeight), 0xFFFFFFFF);
  // White through a red and alpha mask leaves red. Had mode 2 opened every channel the probe would
  // be white; had it left them shut, black.
  EXPECT_TRUE(near(pixel(64, 64), {255, 0, 0, 255}));
  renderer_->setStencilMode(0);
  renderer_->setColorMask(15);
}

TEST_F(OpenGLRenderer_, VertexBufferIsMadeOnceAndDrawsTheSame) {
  renderer_->beginFrame();
  MeshComponent* buffered = quad(0, 0, 64, kHeight);
  // GL never gives a buffer the name 0, so 0 in the holder means that no buffer has been made yet.
  // The component keeps a pointer to this local, which must therefore outlive its use.
  uint32_t buffer = 0;
  buffered->vbo = &buffer;
  draw(buffered, 0x00FF00FF);
  EXPECT_NE(buffer, 0u);
  const uint32_t first = buffer;
  draw(quad(64, 0, kWidth, kHeight), 0xFF0000FF);  // another component's buffers between
  // The draw in between bound other buffers, so this one has to bind its own again while keeping
  // the same name.
  draw(buffered, 0x00FF00FF);
  EXPECT_EQ(buffer, first);
  EXPECT_TRUE(near(pixel(32, 64), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(96, 64), {255, 0, 0, 255}));
  // The renderer owns the buffer; releasing it clears the holder.
  renderer_->releaseMeshBuffers(buffered);
  EXPECT_EQ(buffer, 0u);
  EXPECT_EQ(buffered->deviceVertexBuffer, nullptr);
}

// A component is uploaded on its first draw and again only when its arrays
// change (or, marked static, never again); what is drawn is what the arrays
// held at the last upload.
TEST_F(OpenGLRenderer_, MeshUploadsFollowChangesOfTheArrays) {
  renderer_->beginFrame();
  MeshComponent* component = quad(0, 0, kWidth, kHeight);
  uint32_t holder = 0;
  component->vbo = &holder;  // drawn alone, not gathered into a batch
  // Vertex colours are stored in the native byte order, so the 0xRRGGBBAA values are converted
  // before they go into the array.
  const uint32_t mixed = renderer_->toNativeColor(0x80FF40FF);
  const uint32_t green = renderer_->toNativeColor(0x00FF00FF);
  const auto paint = [](MeshComponent& c, uint32_t colour) {
    for (int32_t i = 0; i < c.vertexCount; ++i) c.vertices[i].diffuse = colour;
  };
  struct Step {
    const char* what;
    std::function<void(MeshComponent&)> change;
    uint64_t uploads;  // since the first draw began
    Rgba centre;       // {-1}: not probed
  };
  // The rows run in order on one component and build on each other, so moving a row changes the
  // counts after it. The last row drops one triangle; the centre lies on the edge between the two
  // triangles, so it is not probed there.
  const Step steps[] = {
      {"first draw", [](MeshComponent&) {}, 1, {255, 255, 255, 255}},
      {"unchanged", [](MeshComponent&) {}, 1, {255, 255, 255, 255}},
      {"vertex colours", [&](MeshComponent& c) { paint(c, mixed); }, 2, {128, 255, 64, 255}},
      {"unchanged again", [](MeshComponent&) {}, 2, {128, 255, 64, 255}},
      {"one index", [](MeshComponent& c) { std::swap(c.indices[0], c.indices[1]); }, 3, {128, 255, 64, 255}},
      {"static: changes are not looked at",
       [&](MeshComponent& c) {
         // The flag is set in the same step as the repaint. The probe must still show the old
         // colour, because the green stays in the array and is not uploaded.
         c.staticBuffers = true;
         paint(c, green);
       },
       3, {128, 255, 64, 255}},
      {"static with other counts: made again", [](MeshComponent& c) { c.indexCount -= 3; }, 4, {-1}},
  };
  // The renderer's counter is a running total, so the steps compare their difference from this
  // starting value.
  const uint64_t before = renderer_->meshUploads();
  for (const Step& step : steps) {
    step.change(*component);
    draw(component);
    EXPECT_EQ(renderer_->meshUploads() - before, step.uploads) << step.what;
    // No colour channel can be negative, so −1 in red marks a row without a probe.
    if (step.centre[0] >= 0) {
      EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), step.centre)) << step.what;
    }
  }
}

TEST(ExtensionList, WholeNamesOnly) {
  // The longer swap_control_tear stands before swap_control on purpose: a search that gave up
  // after its first partial match would miss the whole name further on.
  const std::string list = "GLX_ARB_multisample GLX_EXT_swap_control_tear GLX_EXT_swap_control";
  EXPECT_TRUE(extensionListed(list, "GLX_EXT_swap_control"));
  EXPECT_TRUE(extensionListed(list, "GLX_ARB_multisample"));
  EXPECT_FALSE(extensionListed(list, "GLX_ARB_multi"));
  EXPECT_FALSE(extensionListed(list, ""));
  // This text does occur in the list, but it spans a space and so is not one name.
  EXPECT_FALSE(extensionListed(list, "GLX_ARB_multisample GLX_EXT"));
}

class AntialiasedRenderer : public GlRendererTest {
protected:
  void SetUp() override {
    // The switch must be set before the base SetUp, which builds the renderer from it.
    switches_.fsaa = true;
    GlRendererTest::SetUp();
  }
};

TEST_F(AntialiasedRenderer, KeepsAStencilBufferForClipping) {
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  // Set-up clears the switch when it cannot get a multisampled configuration. The test is skipped
  // only in that case, after checking that the log says so.
  if (!switches_.fsaa) {
    EXPECT_TRUE(log_.contains("warning: not supported by OpenGL, disabling full screen antialiasing."));
    GTEST_SKIP() << "no multisampled configuration on this display";
  }
  EXPECT_GE(stencilBits, 1);
  renderer_->beginFrame();
  renderer_->setStencilMode(1);
  draw(quad(0, 0, 64, kHeight));
  renderer_->setStencilMode(2);
  draw(quad(0, 0, kWidth, kHeight), 0xFF0000FF);
  EXPECT_TRUE(near(pixel(32, 64), {255, 0, 0, 255})) << "clipping works with antialiasing";
  EXPECT_TRUE(near(pixel(96, 64), {0, 0, 0, 255}));
  renderer_->setStencilMode(0);
}

}  // namespace
}  // namespace quarix

namespace quarix {
namespace {

class VsyncRenderer : public GlRendererTest {
protected:
  void SetUp() override {
    // Set before the base SetUp for the same reason as the antialiasing switch: later it would
    // come too late for the renderer's construction.
    switches_.vsync = true;
    GlRendererTest::SetUp();
  }
};

// Swap control is a client-side GLX extension here; the software rasteriser
// under Xvfb has no vertical blank, so only the request is checked.
TEST_F(VsyncRenderer, SwapControlIsFoundAndTheSwitchKept) {
  // A switch that is still on after set-up means the request was not turned down; the log is
  // printed if it was.
  EXPECT_TRUE(switches_.vsync) << log_.text();
  EXPECT_FALSE(log_.contains("vertical sync disabled"));
}

}  // namespace
}  // namespace quarix
