// The layer's render walk over a small loaded scene, with a renderer that
// records what it is asked to draw: drawing order, tint and visibility down
// the tree, a group moved as one, culling, stencil clipping (a clip chain
// that leads back to itself is cut), and the hit test on the bounds the
// walk leaves.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/frame_pump.h"
#include "renderers/null/null_renderer.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"

namespace quarix {
namespace {

// Writes draws and stencil changes into one list, so a test can check how they interleave. The
// stencil is reported as available, which the clipping tests rely on.
class RecordingRenderer : public NullRenderer {
public:
  RecordingRenderer() : NullRenderer(nullptr) {
    viewportX1 = 800;
    viewportY1 = 600;
    stencilAvailable = true;
  }
  int drawMesh(const Mat4&, const Mat4&, const Mat4& world, uint32_t tint, int32_t blendmode,
               MeshComponent* component) override {
    char line[128];
    // Adding 0.0f turns a negative zero into plain zero, which %g would otherwise print as "-0"
    // and break the text comparison. A mesh that was never registered gets an empty name, as the
    // map's operator[] inserts one.
    std::snprintf(line, sizeof line, "%s at %g,%g tint %08x blend %d", names[component].c_str(), world.m[12] + 0.0f,
                  world.m[13] + 0.0f, tint, blendmode);
    calls.emplace_back(line);
    return 0;
  }
  int setStencilMode(int32_t mode) override {
    calls.push_back("stencil " + std::to_string(mode));
    return 0;
  }

  std::map<MeshComponent*, std::string> names;
  std::vector<std::string> calls;
};

// The roots, in order, are back, team, veil, far, clipped and mask. The others hang below team,
// veil and far, one case for each: a group moved as one, a hidden parent and a culled parent.
constexpr const char* kScene =
    "DEFINE visobj_2d Tile\nEND\n"
    "INSTANCE Tile back\nEND\nINSTANCE group team\nEND\nINSTANCE Tile left\nEND\nINSTANCE Tile right\nEND\n"
    "INSTANCE Tile veil\nEND\nINSTANCE Tile behind\nEND\nINSTANCE Tile far\nEND\nINSTANCE Tile farkid\nEND\n"
    "INSTANCE Tile clipped\nEND\nINSTANCE Tile mask\nEND\n"
    "team.add(left)\nteam.add(right)\nveil.add(behind)\nfar.add(farkid)\n";

int32_t drawNow(VisobjRecord*) { return 0; }

class LayerRender : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pump.load(kScene)) << pump.printed();
    // The group gets a quad of its own like the tiles, so team appears in the drawing log ahead of
    // its children.
    for (const char* name : {"back", "team", "left", "right", "veil", "behind", "far", "farkid", "clipped", "mask"}) {
      Visobj2dRecord* object = record(name);
      ASSERT_NE(object, nullptr) << name;
      object->size = {10, 10};
      object->base.renderCallback = &drawNow;
      MeshComponent* quad = visobjOwnSingleComponent(&object->base, kPrimitiveTriangleStrip, 4, 4);
      ASSERT_NE(quad, nullptr);
      // The renderer is handed only the mesh, so its address is the key that leads back to the
      // object's name.
      renderer.names[quad] = name;
    }
    record("team")->position = {100, 50};
    record("team")->base.tint = 0x80808080u;
    // Tints multiply per channel: 0x80 is 128, and 128 * 128 / 255 is about 64, or 0x40, so left
    // is drawn with 0x40404040.
    record("left")->base.tint = 0x80808080u;
    // Relative to the group: 100 + 20 = 120 on screen, and with its width of 10 it reaches 130,
    // which becomes the group's right edge.
    record("right")->position = {20, 0};
    // Set on this tile alone; its sibling and the group keep blend mode 1.
    record("right")->base.blendmode = 6;
    record("veil")->base.visible = false;
    // Starts at x 900, past the 800 wide viewport, so the walk culls it.
    record("far")->position = {900, 0};
    record("farkid")->position = {-900, 0};  // back inside, but its parent is culled
    // Being a clip object does not change the mask's place in the tree: it remains a root and is
    // drawn there as well.
    record("clipped")->clipObject = record("mask");
    record("clipped")->position = {300, 300};
    record("mask")->position = {305, 305};
    previous_ = quarixContext().renderer;
    quarixContext().renderer = &renderer;
  }
  void TearDown() override { quarixContext().renderer = previous_; }

  Visobj2dRecord* record(const char* name) {
    return reinterpret_cast<Visobj2dRecord*>(const_cast<ScriptObject*>(pump.object(name)));
  }
  // Turns the hits into names and keeps their order, so tests can check the order too.
  std::vector<std::string> hitNames(float x, float y) {
    std::vector<std::string> names;
    for (void* hit : pump.layer().hitTest(x, y)) names.push_back(internedName(static_cast<ScriptObject*>(hit)->nameRef));
    return names;
  }

  test::FramePump pump;
  RecordingRenderer renderer;
  Renderer* previous_ = nullptr;
};

TEST_F(LayerRender, DrawsInTreeOrderWithInheritedTintVisibilityAndClipping) {
  pump.layer().renderTree(nullptr, true, true);
  // For a clipped object the mask is drawn between stencil 1 and stencil 2, the object itself
  // after stencil 2, and stencil 0 ends the clipping. The last line is the mask's own turn as a
  // root, so it appears twice.
  const std::vector<std::string> expected = {
      "back at 0,0 tint ffffffff blend 1",
      "team at 100,50 tint 80808080 blend 1",
      "left at 100,50 tint 40404040 blend 1",   // the group's tint times its own
      "right at 120,50 tint 80808080 blend 6",  // moved with the group
      // veil and its child are invisible; far is culled and hides farkid.
      "stencil 1",
      "mask at 305,305 tint ffffffff blend 1",
      "stencil 2",
      "clipped at 300,300 tint ffffffff blend 1",
      "stencil 0",
      "mask at 305,305 tint ffffffff blend 1",
  };
  EXPECT_EQ(renderer.calls, expected);
  EXPECT_TRUE(record("far")->base.culled);
  EXPECT_FALSE(record("veil")->base.calculatedVisibility);
  EXPECT_TRUE(record("behind")->base.calculatedVisibility) << "never reached: keeps what it had";
  // The group's bounds take in its children.
  EXPECT_EQ(record("team")->maxX, 130);
}

TEST_F(LayerRender, MovingTheGroupMovesItsChildren) {
  pump.layer().renderTree(nullptr, true, true);
  record("team")->position = {0, 0};
  renderer.calls.clear();
  // Starts at the group, so just team, left and right are drawn. The log was emptied after the
  // full walk, and right, the third entry, now stands at 0 + 20 = 20.
  pump.layer().renderTree(pump.object("team"), true, false);
  ASSERT_EQ(renderer.calls.size(), 3u);
  EXPECT_EQ(renderer.calls[2], "right at 20,0 tint 80808080 blend 6");
}

TEST_F(LayerRender, AClipChainBackToItselfIsCut) {
  record("mask")->clipObject = record("clipped");
  // This replaces the link to mask, so clipped is its own clip object. It is drawn once as the
  // mask without clipping again, then once as itself, and the walk ends instead of recursing.
  record("clipped")->clipObject = record("clipped");
  pump.layer().renderTree(pump.object("clipped"), true, false);
  EXPECT_EQ(renderer.calls, (std::vector<std::string>{"stencil 1", "clipped at 300,300 tint ffffffff blend 1",
                                                      "stencil 2", "clipped at 300,300 tint ffffffff blend 1",
                                                      "stencil 0"}));
}

TEST_F(LayerRender, WithoutAStencilClipObjectsAreIgnored) {
  renderer.stencilAvailable = false;
  pump.layer().renderTree(pump.object("clipped"), true, false);
  // The object is still drawn, just unclipped: no stencil calls are made and the mask is not drawn
  // for it.
  EXPECT_EQ(renderer.calls, (std::vector<std::string>{"clipped at 300,300 tint ffffffff blend 1"}));
}

TEST_F(LayerRender, HitTestReadsTheWalksBounds) {
  EXPECT_TRUE(hitNames(0, 0).empty()) << "nothing laid out yet";
  // This walk only lays out: it leaves the bounds that the hit tests below read.
  pump.layer().renderTree(nullptr, false, true);
  EXPECT_TRUE(renderer.calls.empty()) << "a walk without drawing draws nothing";
  // The point lies in both rectangles, x 100 to 110 and y 50 to 60. The parent is listed before
  // its child.
  EXPECT_EQ(hitNames(105, 55), (std::vector<std::string>{"team", "left"}));
  // Inside the group's widened bounds but outside its own rectangle.
  EXPECT_EQ(hitNames(125, 55), (std::vector<std::string>{"right"}));
  EXPECT_EQ(hitNames(5, 5), (std::vector<std::string>{"back"}));
  // One unit above back, whose top edge is at y 0.
  EXPECT_TRUE(hitNames(0, 0 - 1).empty());
  // Takes effect without another walk: the mode is read during the hit test, while the bounds are
  // still those of the earlier walk.
  record("left")->base.hitDetectionMode = 0;
  EXPECT_EQ(hitNames(105, 55), (std::vector<std::string>{"team"}));
}

}  // namespace
}  // namespace quarix
