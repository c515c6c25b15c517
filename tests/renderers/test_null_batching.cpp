// The state cache gathering 2-D draws: what shares a batch, what ends one,
// and that each batch is handed over with the state it was gathered under.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "renderers/null/null_renderer.h"
#include "renderers/renderer_environment.h"
#include "scene3d/mesh_components.h"
#include "scene3d/records/mesh_component.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Feeds 2-D quads through drawMesh and checks how the renderer gathers them. Quads pile up in a
// batch until a state change, a mesh that must draw alone, a full batch, a dropped texture or the
// end of the frame hands them to drawBatch. RecordingRenderer logs those hand-overs and the lone
// draws in one event list, and copies the state and vertices of each batch. Frame supplies the
// meshes and default draw arguments, so a test spells out just what it varies; finish() must run
// before the last batch shows up in the log.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;

// Gives a distinct, stable address for each index from 0 to 3. There is no Texture behind it, so
// it serves for comparing pointers and must not be dereferenced or deleted.
Texture* fakeTexture(int which) {
  static int pages[4];
  return reinterpret_cast<Texture*>(&pages[which]);
}

// What a batch was drawn with, as the back end sees it at that moment.
struct Drawn {
  int32_t quads;
  int32_t blendMode;
  uint32_t tint;
  const Texture* page;
  std::vector<uint32_t> colours;
  std::vector<Vec3> positions;
};

// Overrides the two ways a mesh can leave the state cache, gathered or alone, and writes both to
// the same list, so their relative order can be tested. It runs without a window.
class RecordingRenderer : public NullRenderer {
public:
  RecordingRenderer() : NullRenderer(nullptr) {}
  int drawMeshComponent(MeshComponent*) override {
    events.push_back("alone");
    return 0;
  }
  std::vector<std::string> events;
  std::vector<Drawn> drawn;

protected:
  void drawBatch(const QuadBatch& batch) override {
    // Six indices make one quad. Blend mode, tint and page are read from the renderer's own fields
    // during the call, so a state switched before the old batch was handed over would be recorded
    // wrongly. The vertices are copied because the batch goes on to gather other quads.
    Drawn d{batch.indexCount() / 6, blendMode, tint, material.texture[0].texture, {}, {}};
    for (int32_t i = 0; i < batch.vertexCount(); ++i) {
      d.colours.push_back(batch.vertices()[i].colour);
      d.positions.push_back(batch.vertices()[i].position);
    }
    events.push_back("batch " + std::to_string(d.quads));
    drawn.push_back(d);
  }
};

Mat4 identity() {
  Mat4 m{};
  mat4::setIdentity(m);
  return m;
}

Mat4 translated(float x, float y) {
  Mat4 m = identity();
  m.m[12] = x;
  m.m[13] = y;
  // The flag has to be cleared by hand: matrices flagged as identity compare equal whatever their
  // elements, so the move would otherwise be ignored.
  m.identity = false;
  return m;
}

// A frame of draws into a recording state cache.
class Frame {
public:
  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  // The frame owns every component that picture() made and frees them here. Copying is deleted, as
  // two frames would free the same components. Tests may read a component's vertices as long as
  // the frame lives.
  ~Frame() {
    for (MeshComponent* c : made_) destroyMeshComponent(c);
  }

  // A picture's quad: unit square, unlit, white, on the given page.
  MeshComponent* picture(int page) {
    MeshComponent* c = createMeshComponent(kPrimitiveTriangles, 4, 6);
    const float corners[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) c->vertices[i].position = {corners[i][0], corners[i][1], 0.0f};
    // Two triangles share the diagonal from corner 0 (top left) to corner 2 (bottom right): 0-2-1
    // and 0-3-2.
    const uint16_t order[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i) c->indices[i] = order[i];
    // Lighting must be off, since a lit mesh draws alone and would never reach a batch.
    c->material.lighting = false;
    c->material.diffuse = kWhite;
    c->material.texture[0].texture = fakeTexture(page);
    made_.push_back(c);
    return c;
  }

  void draw(MeshComponent* c, uint32_t tint = kWhite, int32_t mode = 1, const Mat4& world = identity(),
            const Mat4& view = identity()) {
    renderer_.drawMesh(projection_, view, world, tint, mode, c);
  }

  // Ending the frame hands over what is still gathered. Read events directly to see what was drawn
  // before that point.
  std::vector<std::string> finish() {
    renderer_.endFrame();
    return renderer_.events;
  }

  RecordingRenderer renderer_;
  // Deliberately not the identity; a test may replace it between two draws to change the
  // projection.
  Mat4 projection_ = translated(0.5f, 0.5f);

private:
  std::vector<MeshComponent*> made_;
};

using Events = std::vector<std::string>;

// Each expected entry is one hand-over in order, with the number of quads in it: "batch 3" means
// three draws left in a single call, and "alone" a mesh that was not gathered.
TEST(Batching, WhatSharesABatchAndWhatEndsOne) {
  const struct {
    const char* reason;
    std::function<void(Frame&)> draws;
    Events expected;
  } cases[] = {
      {"one page, one state",
       [](Frame& t) {
         MeshComponent* a = t.picture(0);
         t.draw(a);
         // The same mesh at another place still joins, because the corners are moved by the world
         // matrix before they enter the batch.
         t.draw(a, kWhite, 1, translated(5, 0));
         t.draw(t.picture(0));
       },
       {"batch 3"}},
      {"pages interleaved keep their order",
       [](Frame& t) {
         t.draw(t.picture(0));
         t.draw(t.picture(1));
         // Joining the first batch would save a call but draw this quad beneath the one on page 1,
         // so the order wins and three batches result.
         t.draw(t.picture(0));
       },
       {"batch 1", "batch 1", "batch 1"}},
      {"a blend mode between",
       [](Frame& t) {
         t.draw(t.picture(0), kWhite, 1);
         t.draw(t.picture(0), kWhite, 3);
         t.draw(t.picture(0), kWhite, 3);
       },
       {"batch 1", "batch 2"}},
      {"tints of white pictures travel in the vertices",
       [](Frame& t) {
         // With white vertices and a white diffuse the tint can be written as the vertex colour,
         // so three different tints need no state change.
         t.draw(t.picture(0), kRed);
         t.draw(t.picture(0), kGreen);
         t.draw(t.picture(0));
       },
       {"batch 3"}},
      {"a tint on coloured vertices stays the constant colour",
       [](Frame& t) {
         MeshComponent* faded = t.picture(0);
         // One corner that is not white is enough: its colour must be kept, so the tint cannot
         // replace it and goes into the constant colour. Red and green then differ as state and
         // split the batch.
         faded->vertices[2].diffuse = 0xFFFFFF40u;
         t.draw(faded, kRed);
         t.draw(faded, kGreen);
       },
       {"batch 1", "batch 1"}},
      {"a tint with a coloured diffuse stays the constant colour",
       [](Frame& t) {
         MeshComponent* grey = t.picture(0);
         grey->material.diffuse = 0x808080FFu;
         t.draw(grey, kRed);
         t.draw(grey, kGreen);
       },
       {"batch 1", "batch 1"}},
      {"a material switch between",
       [](Frame& t) {
         t.draw(t.picture(0));
         MeshComponent* tested = t.picture(0);
         tested->material.transparentAlphaRef = 0.5f;
         t.draw(tested);
       },
       {"batch 1", "batch 1"}},
      {"settings of an empty texture slot do not matter",
       [](Frame& t) {
         t.draw(t.picture(0));
         MeshComponent* other = t.picture(0);
         other->material.texture[1].lodBias = 2.0f;
         // Slot 0 does hold a page here, yet a different header type in it does not end the batch
         // either.
         other->material.texture[0].header.type = 7;
         t.draw(other);
       },
       {"batch 2"}},
      {"settings of a slot with a texture do",
       [](Frame& t) {
         MeshComponent* first = t.picture(0);
         first->material.texture[2].texture = fakeTexture(3);
         t.draw(first);
         MeshComponent* other = t.picture(0);
         other->material.texture[2].texture = fakeTexture(3);
         // The same kind of sampler setting counts once the slot has a texture, even in slot 2.
         other->material.texture[2].wrapT = true;
         t.draw(other);
       },
       {"batch 1", "batch 1"}},
      {"a NaN factor never equals itself, unless every byte is the same",
       [](Frame& t) {
         MeshComponent* odd = t.picture(0);
         odd->material.shininess = std::nanf("");
         t.draw(odd);
         // The material is byte for byte the one just used, so the draw joins although NaN is not
         // equal to itself.
         t.draw(odd);
         MeshComponent* copy = t.picture(0);
         copy->material.shininess = odd->material.shininess;
         // This empty-slot setting would not matter alone, but it makes the bytes differ. The
         // comparison then goes field by field, where the NaN shininess is unequal to itself, and
         // a new batch begins.
         copy->material.texture[1].lodBias = 2.0f;
         t.draw(copy);
       },
       {"batch 2", "batch 1"}},
      {"a lit mesh draws alone, in its place",
       [](Frame& t) {
         t.draw(t.picture(0));
         MeshComponent* lit = t.picture(0);
         lit->material.lighting = true;
         t.draw(lit);
         t.draw(t.picture(0));
       },
       {"batch 1", "alone", "batch 1"}},
      {"a setting changed between",
       [](Frame& t) {
         t.draw(t.picture(0));
         // Quads already gathered belong to the old fog, so the setter has to hand them over
         // before the value changes. The viewport setter below follows the same rule.
         t.renderer_.setFog(true, kRed, true, 1, 2, 0.5f, false, false);
         t.draw(t.picture(0));
         t.renderer_.setViewport(0, 0, 10, 10);
         t.draw(t.picture(0));
       },
       {"batch 1", "batch 1", "batch 1"}},
      {"a setting set to what it already is",
       [](Frame& t) {
         t.draw(t.picture(0));
         // These are the fog values a renderer starts with, and 1 is the blend mode of the draw
         // before. Neither call changes anything, so the batch stays open.
         t.renderer_.setFog(false, 0xFFFFFFFF, true, 50.0f, 100.0f, 0.01f, false, false);
         t.renderer_.setBlendMode(1);
         t.draw(t.picture(0));
       },
       {"batch 2"}},
      {"another projection",
       [](Frame& t) {
         t.draw(t.picture(0));
         t.projection_ = translated(1, 1);
         t.draw(t.picture(0));
       },
       {"batch 1", "batch 1"}},
  };
  for (const auto& c : cases) {
    // A fresh frame for each case keeps cached state and gathered quads from leaking into the
    // next.
    Frame t;
    c.draws(t);
    EXPECT_EQ(t.finish(), c.expected) << c.reason;
  }
}

// An ordinary quad goes first and the odd one second, so the expected events also prove that the
// gathered quad is drawn before the mesh that draws alone.
TEST(Batching, DrawsThatNeverJoinABatch) {
  Mat4 projective = identity();
  // This element makes w depend on x: a corner at x = 1 gets w = 1.5. A batch keeps three
  // coordinates per corner and has no place for it.
  projective.m[3] = 0.5f;
  projective.identity = false;
  Mat4 cameraView = translated(0, 0);
  cameraView.m[14] = -20.0f;
  // Static, so the lambdas can take its address without a capture. A non-null pointer is what
  // marks the effect or the vertex buffer as present.
  static uint32_t buffer = 0;
  // The three index cases put the bad value first, in the middle and last, so a check that skips
  // either end would be caught. With four vertices, 4 is the smallest index out of range.
  const struct {
    const char* reason;
    std::function<void(MeshComponent&)> change;
    Mat4 world;
    Mat4 view;
  } cases[] = {
      {"an effect's shader", [](MeshComponent& c) { c.material.effect = &buffer; }, identity(), identity()},
      {"its own vertex buffer", [](MeshComponent& c) { c.vbo = &buffer; }, identity(), identity()},
      {"wireframe", [](MeshComponent& c) { c.material.renderMode = kRenderModeWireframe; }, identity(), identity()},
      {"a strip", [](MeshComponent& c) { c.primitiveType = kPrimitiveTriangleStrip; }, identity(), identity()},
      {"an index past its vertices", [](MeshComponent& c) { c.indices[4] = 4; }, identity(), identity()},
      {"the first index past its vertices", [](MeshComponent& c) { c.indices[0] = 4; }, identity(), identity()},
      {"the last index past its vertices", [](MeshComponent& c) { c.indices[5] = 0xFFFF; }, identity(), identity()},
      {"a projective world matrix", [](MeshComponent&) {}, projective, identity()},
      {"a camera's view", [](MeshComponent&) {}, identity(), cameraView},
  };
  for (const auto& c : cases) {
    Frame t;
    MeshComponent* odd = t.picture(0);
    c.change(*odd);
    t.draw(t.picture(0));
    t.draw(odd, kWhite, 1, c.world, c.view);
    EXPECT_EQ(t.finish(), (Events{"batch 1", "alone"})) << c.reason;
  }
}

class ShowWireframe : public RendererEnvironment {
public:
  bool showWireframe() const override { return true; }
};

TEST(Batching, ShowWireframeDrawsEachMeshAlone) {
  Frame t;
  ShowWireframe environment;
  services().install<RendererEnvironment>(&environment);
  t.draw(t.picture(0));
  t.draw(t.picture(0));
  // The environment is a local object, so it is taken out of the registry before the test ends.
  // Both meshes were already drawn alone by then.
  services().install<RendererEnvironment>(nullptr);
  EXPECT_EQ(t.finish(), (Events{"alone", "alone"}));
}

TEST(Batching, EachBatchIsDrawnWithItsOwnState) {
  Frame t;
  t.draw(t.picture(0), kWhite, 1);
  // Page and blend mode change together here; the first batch must still be drawn with page 0 and
  // mode 1.
  t.draw(t.picture(1), kWhite, 3);
  MeshComponent* faded = t.picture(1);
  faded->vertices[0].diffuse = 0x11223344u;
  // Page and mode match the draw before. The coloured corner forces the red tint into the constant
  // colour, and that alone starts the third batch.
  t.draw(faded, kRed, 3);
  t.finish();
  ASSERT_EQ(t.renderer_.drawn.size(), 3u);
  EXPECT_EQ(t.renderer_.drawn[0].page, fakeTexture(0));
  EXPECT_EQ(t.renderer_.drawn[0].blendMode, 1);
  EXPECT_EQ(t.renderer_.drawn[1].page, fakeTexture(1));
  EXPECT_EQ(t.renderer_.drawn[1].blendMode, 3);
  EXPECT_EQ(t.renderer_.drawn[2].tint, kRed) << "the constant colour of the coloured quad";
  EXPECT_EQ(t.renderer_.drawn[2].colours[0], 0x11223344u) << "its own vertex colour untouched";
  // A world matrix left in place would move the corners a second time.
  EXPECT_TRUE(t.renderer_.world.identity) << "the corners were moved already";
}

TEST(Batching, CornersMovedByTheirWorldAndTintsAsVertexBytes) {
  Frame t;
  Mat4 turned = identity();
  // A quarter turn and a doubling, then a move.
  turned.m[0] = 0.0f;
  turned.m[1] = 2.0f;
  // With these elements x' = 10 - 2y and y' = 20 + 2x, so corner (0, 1) lands on (8, 20) and
  // corner (1, 1) on (8, 22).
  turned.m[4] = -2.0f;
  turned.m[5] = 0.0f;
  turned.m[12] = 10.0f;
  turned.m[13] = 20.0f;
  turned.m[14] = 0.25f;
  turned.identity = false;
  t.draw(t.picture(0), 0x11223344u, 1, translated(3, 4));
  t.draw(t.picture(0), kWhite, 1, turned);
  t.finish();
  // Different tints and different world matrices still give one batch; the second quad's corners
  // follow at positions 4 to 7.
  ASSERT_EQ(t.renderer_.drawn.size(), 1u);
  const Drawn& d = t.renderer_.drawn[0];
  ASSERT_EQ(d.positions.size(), 8u);
  // Corner 0 of each quad is (0, 1); corner 3 is (1, 1).
  EXPECT_FLOAT_EQ(d.positions[0].x, 3.0f);
  EXPECT_FLOAT_EQ(d.positions[0].y, 5.0f);
  EXPECT_FLOAT_EQ(d.positions[3].x, 4.0f);
  EXPECT_FLOAT_EQ(d.positions[4].x, 8.0f);
  EXPECT_FLOAT_EQ(d.positions[4].y, 20.0f);
  EXPECT_FLOAT_EQ(d.positions[7].x, 8.0f);
  EXPECT_FLOAT_EQ(d.positions[7].y, 22.0f);
  EXPECT_FLOAT_EQ(d.positions[7].z, 0.25f);
  // Looking at bytes rather than the integer makes the check independent of the machine's byte
  // order: tint 0x11223344 must lie in memory as 11 22 33 44.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&d.colours[0]);
  EXPECT_EQ(bytes[0], 0x11) << "red first in memory, as GL reads vertex colours";
  EXPECT_EQ(bytes[3], 0x44);
  EXPECT_EQ(d.colours[4], kWhite);
  // The tint is already in the vertices, so a tinted constant colour would apply it twice.
  EXPECT_EQ(d.tint, kWhite) << "the constant colour stays white";
}

// The corners the batch hands on must be the very bits the fixed-function
// transform would give: each coordinate the products summed left to right.
TEST(Batching, CornersAreTheTransformsBitsExactly) {
  // Fractions whose sums round differently in another order, a tiny and a
  // negative zero factor among them.
  const float awkward[] = {1.0f / 3.0f, -0.0f, 1e-40f, 123.456f, -7.3f, 0.1f, 16777.217f, -2.9e-3f};
  Mat4 world{};
  // Stepping by 5 modulo 8 visits all eight values before repeating, and the divisor varies from 3
  // to 18. The first element is 123.456 / 3.
  for (int i = 0; i < 16; ++i) world.m[i] = awkward[(i * 5 + 3) % 8] / static_cast<float>(i + 3);
  // Keeps w at 1, since a projective matrix would send the mesh past the batch.
  world.m[3] = world.m[7] = world.m[11] = 0.0f;
  world.m[15] = 1.0f;
  Frame t;
  MeshComponent* c = t.picture(0);
  for (int i = 0; i < 4; ++i) c->vertices[i].position = {awkward[i], awkward[i + 4], awkward[(i + 2) % 8]};
  t.draw(c, kWhite, 1, world);
  t.finish();
  ASSERT_EQ(t.renderer_.drawn.size(), 1u);
  const float* m = world.m;
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = c->vertices[i].position;
    const float expected[3] = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                               m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    const Vec3 got = t.renderer_.drawn[0].positions[static_cast<size_t>(i)];
    const float actual[3] = {got.x, got.y, got.z};
    // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_EQ(std::memcmp(&expected[axis], &actual[axis], sizeof(float)), 0)
          << "corner " << i << " axis " << axis << ": " << expected[axis] << " against " << actual[axis];
  }
}

TEST(Batching, AFullBatchIsDrawnAndTheNextBegins) {
  Frame t;
  constexpr int32_t perBatch = QuadBatch::kMaxVertices / 4;
  MeshComponent* a = t.picture(0);
  // The bound is inclusive, so one quad more than fits is drawn. That extra quad pushes out the
  // full batch and opens the next, which is why one event exists before finish().
  for (int32_t i = 0; i <= perBatch; ++i) t.draw(a);
  EXPECT_EQ(t.renderer_.events, (Events{"batch " + std::to_string(perBatch)}));
  EXPECT_EQ(t.finish(), (Events{"batch " + std::to_string(perBatch), "batch 1"}));
}

TEST(Batching, ADroppedTextureDrawsWhatUsedItFirst) {
  Frame t;
  t.draw(t.picture(2));
  // The gathered quad still refers to the page, so it has to be drawn while the page can be used.
  // Afterwards the batch is empty and holds no reference to it.
  t.renderer_.forgetTexture(fakeTexture(2));
  ASSERT_EQ(t.renderer_.drawn.size(), 1u);
  EXPECT_EQ(t.renderer_.drawn[0].page, fakeTexture(2));
  EXPECT_TRUE(t.renderer_.batch().empty());
}

}  // namespace
}  // namespace quarix
