// Pointer events of a loaded layer in their target's local space, taken
// from the target's own matrices, and the per-frame step of 3-D objects.

#include <string>

#include <gtest/gtest.h>

#include "host/frame_pump.h"
#include "host/record_members.h"

namespace quarix {
namespace {

// A 2-D class with the two matrices the pointer events read, and a 3-D
// class with the position and velocity its per-frame step moves.
constexpr const char* kSpaceFixture =
    "DEFINE visobj_2d Panel\nPROPERTY mat4 view_matrix\nEND\nPROPERTY mat4 world_matrix\nEND\nEND\n"
    "DEFINE visobj_3d Ball\nPROPERTY vec3 position\nEND\nPROPERTY vec3 velocity\nEND\nEND\n"
    "INSTANCE Panel p\nEND\nINSTANCE Ball ball\nEND\n"
    "METHOD on_mouse_click(Panel t, INT x, INT y, INT buttons)\nPRINTLN \"panel \", x, \" \", y\nEND\n"
    "METHOD on_mouse_click(Ball t, INT x, INT y, INT buttons)\nPRINTLN \"ball \", x, \" \", y\nEND\n"
    "METHOD on_touch_down(Panel t, INT x, INT y, INT width, INT height, INT id)\n"
    "PRINTLN \"touch \", x, \" \", y, \" \", width, \" \", height\nEND\n";

// Maps (x, y) to (sx * x + tx, sy * y + ty), with the translation in elements 12 and 13. Elements
// 10 and 15 are 1, so the matrix can be inverted as long as neither scale is zero.
Mat4 scaleTranslate(float sx, float sy, float tx, float ty) {
  Mat4 m{};
  m.m[0] = sx;
  m.m[5] = sy;
  m.m[10] = m.m[15] = 1.0f;
  m.m[12] = tx;
  m.m[13] = ty;
  return m;
}

// Loads the fixture afresh for each test and runs one turn, so that tests begin with the startup
// events delivered and both objects found.
class LayerSpace : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pump.load(kSpaceFixture)) << pump.printed();
    pump.start();
    pump.turn();
    panel = pump.object("p");
    ball = pump.object("ball");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(ball, nullptr);
  }
  // Gives the address of a member inside the object's record, so writing through it changes what
  // the layer itself reads. The cast is unchecked: T must be the type that the type code stands
  // for.
  template <typename T>
  T* member(const ScriptObject* object, const char* name, TypeCode type) {
    return static_cast<T*>(
        typedMemberAddress(pump.layer(), const_cast<ScriptObject*>(object), object->type, name, type));
  }
  void setMatrices(const Mat4& view, const Mat4& world) {
    *member<Mat4>(panel, "view_matrix", kTypeMat4) = view;
    *member<Mat4>(panel, "world_matrix", kTypeMat4) = world;
  }
  test::FramePump pump;
  const ScriptObject* panel = nullptr;
  const ScriptObject* ball = nullptr;
};

TEST_F(LayerSpace, PointerEventsArriveInTheTargetsLocalSpace) {
  const Mat4 identity = scaleTranslate(1, 1, 0, 0);
  struct Case {
    const char* why;
    Mat4 view, world;
    const char* printed;
  };
  // Each case sends the same point (130, 70) and touch size 8 by 6. With scale 2 and translation
  // (10, 20) the inverse gives (130 - 10) / 2 = 60 and (70 - 20) / 2 = 25, while the size is only
  // divided, to 4 by 3. With the view moved by 30 the mouse arrives at 100 and the touch stays at
  // 130. The all-zero world matrix has no inverse, so the point passes unchanged.
  const Case cases[] = {
      {"identity keeps the point", identity, identity, "panel 130 70\ntouch 130 70 8 6\n"},
      {"a translation by (100, 50) moves it back", identity, scaleTranslate(1, 1, 100, 50),
       "panel 30 20\ntouch 30 20 8 6\n"},
      {"a touch scales its size and moves only its point", identity, scaleTranslate(2, 2, 10, 20),
       "panel 60 25\ntouch 60 25 4 3\n"},
      {"the mouse goes through the view, the touch does not", scaleTranslate(1, 1, 30, 0), identity,
       "panel 100 70\ntouch 130 70 8 6\n"},
      {"a singular transform keeps window coordinates", identity, Mat4{}, "panel 130 70\ntouch 130 70 8 6\n"},
  };
  for (const Case& c : cases) {
    // The panel is shared by the cases, so both matrices are set each time; one left over from the
    // previous case would change the result.
    setMatrices(c.view, c.world);
    pump.layer().postMouseClickTo(panel, 130, 70, 1);
    pump.layer().postTouchDownTo(panel, 130, 70, 8, 6, 1);
    pump.turn();
    EXPECT_EQ(pump.printed(), c.printed) << c.why;
  }
}

// Ball has neither view_matrix nor world_matrix, so there is no local space to convert to and the
// handler gets the posted 130 and 70.
TEST_F(LayerSpace, PointsAimedAtAnObjectThatIsNotTwoDimensionalStayInWindowCoordinates) {
  pump.layer().postMouseClickTo(ball, 130, 70, 1);
  pump.turn();
  EXPECT_EQ(pump.printed(), "ball 130 70\n");
}

TEST_F(LayerSpace, ThreeDimensionalObjectsMoveByTheirVelocityOverTheFrameTime) {
  *member<Vec3>(ball, "velocity", kTypeVec3) = {2, 0, -4};
  // Velocity is per second: half a second at (2, 0, -4) moves the ball from the origin to (1, 0,
  // -2).
  pump.turn(500);
  const Vec3 position = *member<Vec3>(ball, "position", kTypeVec3);
  EXPECT_FLOAT_EQ(position.x, 1);
  EXPECT_FLOAT_EQ(position.y, 0);
  EXPECT_FLOAT_EQ(position.z, -2);
  pump.layer().pause();
  // Had the paused layer stepped, x would now be 2.
  pump.turn(500);
  EXPECT_FLOAT_EQ(member<Vec3>(ball, "position", kTypeVec3)->x, 1) << "a paused layer does not step";
}

// A tree that starts with no 3-D object skips their step; one made later,
// inside a 2-D object, must still move, and so must one that left the tree
// and came back.
TEST(LayerSpaceLate, ThreeDimensionalObjectsThatJoinLaterAreStepped) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("DEFINE visobj_3d Ball\nPROPERTY vec3 position\nEND\nPROPERTY vec3 velocity\nEND\nEND\n"
                        "INSTANCE visobj_2d holder\nEND\n"
                        "INT frames = 0\n"
                        "METHOD on_tick()\nframes += 1\nIF frames == 2\n"
                        "INSTANCE Ball ball\nEND\nball.velocity.x = 2\nball.set_parent(holder)\n"
                        "END IF\nEND\n"))
      << pump.printed();
  pump.start();
  // The second tick creates the ball and puts it inside holder; the third turn runs with it
  // already in the tree.
  for (int i = 0; i < 3; ++i) {
    pump.layer().postTick();  // as the main loop does after drawing
    pump.turn();
  }
  const ScriptObject* ball = pump.object("ball");
  ASSERT_NE(ball, nullptr) << pump.printed();
  ASSERT_NE(pump.layer().objectTree().parentOf(ball), nullptr) << "made inside the 2-D object";
  // The ball may have moved in the turns since it was made, so its position is set back to zero
  // before the timed turn. The pointer leads into the record and is read again after each later
  // turn.
  auto* position = static_cast<Vec3*>(
      typedMemberAddress(pump.layer(), const_cast<ScriptObject*>(ball), ball->type, "position", kTypeVec3));
  ASSERT_NE(position, nullptr);
  *position = {};
  pump.turn(500);
  EXPECT_FLOAT_EQ(position->x, 1) << "joined after the load";

  ObjectTree& tree = pump.layer().objectTree();
  // Fetched before the removal, while the ball still has a parent to ask for. Removing the holder
  // takes the ball out with it, although the ball is not named.
  const ScriptObject* holder = tree.parentOf(ball);
  tree.removeObject(holder);
  pump.turn(500);
  EXPECT_FLOAT_EQ(position->x, 1) << "out of the tree with its parent: not stepped";
  // A null parent puts the ball at the top of the tree, without its old holder. It goes on from 1
  // to 2, so the time spent outside the tree is not made up.
  tree.setParent(nullptr, ball);
  pump.turn(500);
  EXPECT_FLOAT_EQ(position->x, 2) << "back in the tree";
}

}  // namespace
}  // namespace quarix
