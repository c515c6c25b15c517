// Camera scenes on a loaded tree with a renderer that records what it is
// asked: where the perspective puts the scene, the lights it is given (one
// default light, never three), the colour mask put back after the scene, and
// the ray hit test of the scene (invisible objects skipped, equal distances
// kept, each object listed once).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/frame_pump.h"
#include "objects/values/matrix_ops.h"
#include "renderers/null/null_renderer.h"
#include "scene/camera_math.h"
#include "scene/light_record.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/light.h"
#include "scene3d/mesh_components.h"
#include "scene3d/records/mesh_component.h"

namespace quarix {
namespace {

// Draws and hit-tests a small 3D scene through a camera object, with a renderer that writes the
// requests it gets into a list of strings. The fixture loads a script with a world and four
// children, gives the children a square each, then makes the camera by hand and points it at the
// world. Tests change records directly, draw the tree, and compare the recorded calls, the
// projected positions or the names under a point. Drawing comes before hits and projections are
// asked for. The last test calls pointerRay() alone, without scene or fixture.
class RecordingRenderer : public NullRenderer {
public:
  // Gives the renderer a window of 800 x 600, whose centre (400, 300) is the point most hit tests
  // use.
  RecordingRenderer() : NullRenderer(nullptr) {
    viewportX1 = 800;
    viewportY1 = 600;
  }
  int drawMesh(const Mat4&, const Mat4&, const Mat4&, uint32_t, int32_t, MeshComponent* component) override {
    // operator[] adds an empty name for an unknown component, so an unexpected mesh would show up
    // in the list as a draw without a name.
    calls.push_back("draw " + names[component]);
    return 0;
  }
  int setColorMask(int32_t mask) override {
    // The mask is stored as well as listed, so the mask in force can be read back and restored
    // after the scene.
    colorMask = mask;
    calls.push_back("mask " + std::to_string(mask));
    return 0;
  }
  int clearLights() override {
    calls.emplace_back("clear lights");
    return 0;
  }
  int addLight(const Light* light) override {
    calls.push_back("light type " + std::to_string(light->members.lightType));
    // Copied, so that tests can look at the light after the call has returned.
    lights.push_back(*light);
    return 0;
  }
  int clearZBuffer() override {
    calls.emplace_back("clear depth");
    return 0;
  }

  std::map<MeshComponent*, std::string> names;
  std::vector<std::string> calls;
  std::vector<Light> lights;
};

// The order of the add() calls is also the order in which the draw test expects the objects.
constexpr const char* kScene =
    "INSTANCE visobj_3d world\nEND\nINSTANCE visobj_3d front\nEND\nINSTANCE visobj_3d twin\nEND\n"
    "INSTANCE visobj_3d hidden\nEND\nINSTANCE visobj_3d far\nEND\n"
    "world.add(front)\nworld.add(twin)\nworld.add(hidden)\nworld.add(far)\n";

// Objects that carry this callback turn up in the draw list; the world has neither callback nor
// square and does not.
int32_t drawNow(VisobjRecord*) { return 0; }

// A 2 x 2 square about the object's origin in its plane at z.
void makeSquare(MeshComponent* square, float z) {
  const Vec3 corners[4] = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
  // Two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 4; ++i) square->vertices[i].position = corners[i];
  for (int i = 0; i < 6; ++i) square->indices[i] = indices[i];
}

// Returns nothing because ASSERT_NE needs a void function. The component belongs to the object;
// the renderer gets its address just to look up the name.
void giveSquare(RecordingRenderer& renderer, VisobjRecord* object, const std::string& name) {
  MeshComponent* square = visobjOwnSingleComponent(object, kPrimitiveTriangles, 4, 6);
  ASSERT_NE(square, nullptr);
  makeSquare(square, 0);
  object->renderCallback = &drawNow;
  renderer.names[square] = name;
}

// Swaps the renderer in the process-wide context for the length of a test and keeps the storage of
// the hand-made camera.
class LayerCamera : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pump.load(kScene)) << pump.printed();
    // Scripts cannot name the camera class, so the camera is made here.
    const TypeDescriptor* cameraClass = pump.layer().findClass("VISOBJ_CAMERA");
    ASSERT_NE(cameraClass, nullptr);
    initVisobjCamera(&cameraRecord_);
    // The header is filled in here by hand: a name to find the camera by, the layer it lives in
    // and its class.
    cameraRecord_.base.base.header.nameRef = internName("cam");
    cameraRecord_.base.base.header.layer = &pump.layer();
    cameraRecord_.base.base.header.type = cameraClass->code;
    // Makes the camera a root of the tree. camera() looks it up by name, so it can be used only
    // from here on.
    ASSERT_TRUE(pump.layer().objectTree().setParent(nullptr, reinterpret_cast<ScriptObject*>(&cameraRecord_)));
    // Position (300, 200) and size 200 x 200 put the camera's centre at (300 + 100, 200 + 100) =
    // (400, 300), the middle of the window.
    camera()->base.size = {200, 200};
    camera()->base.position = {300, 200};
    camera()->world = const_cast<ScriptObject*>(pump.object("world"));
    for (const char* name : {"front", "twin", "hidden", "far"}) giveSquare(renderer, &object3d(name)->base, name);
    // The object has a square and a callback like the others, so its visibility alone keeps it out
    // of drawings and hits.
    object3d("hidden")->base.visible = false;
    // Five behind the other squares as the camera sees them.
    object3d("far")->position = {0, 0, -5};
    previous_ = quarixContext().renderer;
    quarixContext().renderer = &renderer;
  }
  void TearDown() override { quarixContext().renderer = previous_; }

  VisobjCameraRecord* camera() {
    return reinterpret_cast<VisobjCameraRecord*>(const_cast<ScriptObject*>(pump.object("cam")));
  }
  // The name must be one from the scene, as the result is used without a check for null.
  Visobj3dRecord* object3d(const char* name) {
    return reinterpret_cast<Visobj3dRecord*>(const_cast<ScriptObject*>(pump.object(name)));
  }
  // Keeps the order in which hitTest() lists the objects, which is what the tests compare.
  std::vector<std::string> hitNames(float x, float y) {
    std::vector<std::string> names;
    for (void* hit : pump.layer().hitTest(x, y)) names.push_back(internedName(static_cast<ScriptObject*>(hit)->nameRef));
    return names;
  }

  test::FramePump pump;
  RecordingRenderer renderer;
  Renderer* previous_ = nullptr;
  VisobjCameraRecord cameraRecord_{};
};

TEST_F(LayerCamera, DrawsItsSceneWithOneDefaultLightAndPutsTheMaskBack) {
  // Two different masks, so the list shows the camera's 1 set first and the earlier 15 put back
  // last.
  renderer.colorMask = 15;
  camera()->colorMask = 1;
  pump.layer().renderTree(nullptr, true, true);
  const std::vector<std::string> expected = {
      "mask 1", "clear lights", "light type 2", "clear depth", "draw front", "draw twin", "draw far", "mask 15",
  };
  EXPECT_EQ(renderer.calls, expected);
}

TEST_F(LayerCamera, AVisibleLightIsHandedOverInsteadOfTheDefault) {
  const TypeDescriptor* lightClass = pump.layer().findClass("LIGHT");
  ASSERT_NE(lightClass, nullptr);
  // A local record that joins the tree, so it has to be taken out again before the test ends.
  LightRecord lamp{};
  initLightRecord(&lamp);
  lamp.members.lightType = kLightPoint;
  lamp.members.diffuse = 0x11223344;
  lamp.members.falloffAngle = 45.0f;
  lamp.base.position = {1, 2, 3};
  lamp.base.base.header.nameRef = internName("lamp");
  lamp.base.base.header.layer = &pump.layer();
  lamp.base.base.header.type = lightClass->code;
  ASSERT_TRUE(pump.layer().objectTree().setParent(pump.object("world"), reinterpret_cast<ScriptObject*>(&lamp)));
  // With the second argument false the list holds the masks, the lights and the depth clear but no
  // draw calls.
  pump.layer().renderTree(nullptr, false, true);
  EXPECT_EQ(renderer.calls,
            (std::vector<std::string>{"mask 15", "clear lights", "light type 3", "clear depth", "mask 15"}));
  ASSERT_EQ(renderer.lights.size(), 1u);
  const Light& handed = renderer.lights[0];
  EXPECT_EQ(handed.members.diffuse, 0x11223344u) << "the light's own members reach the renderer";
  EXPECT_EQ(handed.members.falloffAngle, 45.0f);
  // The ambient colour and the shadow flag were not set above; they are what initLightRecord()
  // leaves.
  EXPECT_EQ(handed.members.ambient, 0x333333FFu);
  EXPECT_TRUE(handed.members.castShadows);
  EXPECT_EQ(handed.placement.position.z, 3.0f);

  // Both lists go on growing from drawing to drawing, so they are emptied before the next one.
  renderer.calls.clear();
  renderer.lights.clear();
  lamp.base.base.visible = false;
  pump.layer().renderTree(nullptr, false, true);
  EXPECT_EQ(renderer.calls,
            (std::vector<std::string>{"mask 15", "clear lights", "light type 2", "clear depth", "mask 15"}))
      << "the invisible lamp is replaced by the default light, handed over once";
  ASSERT_EQ(renderer.lights.size(), 1u);
  EXPECT_EQ(renderer.lights[0].placement.position.z, 1.0f) << "the default light shines from (0, 0, 1)";
  EXPECT_FALSE(renderer.lights[0].members.castShadows);
  EXPECT_EQ(renderer.lights[0].members.diffuse, 0xCCCCCCFFu);
  // The lamp ends with this function, and the tree must not keep its address.
  pump.layer().objectTree().removeObject(reinterpret_cast<ScriptObject*>(&lamp));
}

TEST_F(LayerCamera, WithoutAWorldTheRendererIsLeftAlone) {
  camera()->world = nullptr;
  pump.layer().renderTree(nullptr, true, true);
  // Not even the mask is set or the depth cleared.
  EXPECT_TRUE(renderer.calls.empty());
}

// The scene's origin (the camera looks at it) lands on the centre of the
// camera's rectangle wherever that rectangle is.
TEST_F(LayerCamera, TheLookAtPointLandsOnTheCameraCentre) {
  struct Case {
    Vec2 position, size, centre;
  };
  // The centre is the position plus half the size. For the last row that is 500 + 150 = 650 and
  // 100 + 200 = 300.
  const Case cases[] = {
      {{300, 200}, {200, 200}, {400, 300}},
      {{0, 0}, {200, 100}, {100, 50}},
      {{500, 100}, {300, 400}, {650, 300}},
  };
  for (const Case& c : cases) {
    camera()->base.position = c.position;
    camera()->base.size = c.size;
    // Drawn again for each row, because the new rectangle takes effect on the projection when the
    // tree is drawn.
    pump.layer().renderTree(nullptr, false, true);
    // Goes in as a point in the object's own space and comes back as a window position with a
    // depth.
    Vec3 point{0, 0, 0};
    ASSERT_TRUE(localToWindow3d(*object3d("front"), {0, 0, 800, 600}, 1.0f, 1.0f, point));
    EXPECT_NEAR(point.x, c.centre.x, 0.01f) << c.position.x;
    EXPECT_NEAR(point.y, c.centre.y, 0.01f) << c.position.y;
    EXPECT_GT(point.z, 0.0f);
    EXPECT_LT(point.z, 1.0f);
  }
}

TEST_F(LayerCamera, ChildrenWidenTheirParentsBoundsOnAllAxes) {
  // Gives far an extent, so that its bounds are more than a point.
  object3d("far")->size = {1, 1, 1};
  pump.layer().renderTree(nullptr, false, true);
  const Visobj3dRecord& world = *object3d("world");
  const Visobj3dRecord& far = *object3d("far");
  EXPECT_LE(world.minZ, far.minZ);
  EXPECT_LE(world.minX, far.minX);
  EXPECT_GE(world.maxY, far.maxY);
  // Depth is measured from the camera: the look-at point lies at -20 and far five behind it, at
  // -20 - 5 = -25.
  EXPECT_LT(far.minZ, -20.0f) << "five behind the look-at point, seen from twenty in front";
}

TEST_F(LayerCamera, TheRayHitListsTheSceneFarthestFirstAfterTheCamera) {
  pump.layer().renderTree(nullptr, false, true);
  // front and twin lie at the same distance: both stay; hidden is skipped.
  EXPECT_EQ(hitNames(400, 300), (std::vector<std::string>{"cam", "far", "twin", "front"}));
  // The point is 10 inside the camera's corner, so its rectangle is hit while the ray misses the
  // squares.
  EXPECT_EQ(hitNames(310, 210), (std::vector<std::string>{"cam"})) << "inside the camera, beside the squares";
  // Twin is still visible; the mode alone takes it out of the list.
  object3d("twin")->base.hitDetectionMode = 0;
  EXPECT_EQ(hitNames(400, 300), (std::vector<std::string>{"cam", "far", "front"}));
}

TEST_F(LayerCamera, TheRayHitFollowsVerticesMovedSinceTheLastTest) {
  pump.layer().renderTree(nullptr, false, true);
  EXPECT_EQ(hitNames(400, 300), (std::vector<std::string>{"cam", "far", "twin", "front"}));
  MeshComponent* square = object3d("front")->base.meshComponents[0];
  // The square is 2 wide, so moving it by 10 puts it between x 9 and 11, off the ray through the
  // origin. Nothing is drawn in between, so the hit test has to read the vertices as they are now.
  for (int i = 0; i < 4; ++i) square->vertices[i].position.x += 10;
  EXPECT_EQ(hitNames(400, 300), (std::vector<std::string>{"cam", "far", "twin"}));
  for (int i = 0; i < 4; ++i) square->vertices[i].position.x -= 10;
  // Moved back, the square is found again in its old place in the list.
  EXPECT_EQ(hitNames(400, 300), (std::vector<std::string>{"cam", "far", "twin", "front"}));
}

TEST_F(LayerCamera, AnObjectIsAsNearAsTheNearestOfItsComponents) {
  // front's first square lies behind twin, its second in front of it.
  VisobjRecord& front = object3d("front")->base;
  // The component from the fixture goes first, since its pointer is about to be overwritten.
  visobjReleaseMeshComponents(&front);
  // The array passes to the object through ownsMeshComponents below, so the test does not free it.
  auto** squares = static_cast<MeshComponent**>(std::calloc(2, sizeof(MeshComponent*)));
  ASSERT_NE(squares, nullptr);
  for (int k = 0; k < 2; ++k) {
    squares[k] = createMeshComponent(kPrimitiveTriangles, 4, 6);
    ASSERT_NE(squares[k], nullptr);
    // Seen from 20 in front, the squares are 23 and 17 away and twin is 20. Judged by its first
    // square, front would come before twin in the list; judged by the nearest it comes last. It is
    // also listed once although both squares are hit.
    makeSquare(squares[k], k == 0 ? -3.0f : 3.0f);
    renderer.names[squares[k]] = "front";
  }
  front.meshComponents = squares;
  front.meshComponentCount = 2;
  front.ownsMeshComponents = true;
  pump.layer().renderTree(nullptr, false, true);
  EXPECT_EQ(hitNames(400, 300), (std::vector<std::string>{"cam", "far", "twin", "front"}));
}

TEST(PointerRay, ScalesTheLogicalPointBeforeFlippingIt) {
  Mat4 identity{};
  mat4::setIdentity(identity);
  // The values remain those of an identity matrix; just the flag that marks it as one is cleared.
  identity.identity = false;
  ScreenFrame frame;
  frame.viewport = {0, 0, 1600, 1200};
  // The window measures 1600 / 2 = 800 by 1200 / 2 = 600 in logical units.
  frame.scaleX = frame.scaleY = 2.0f;
  Vec3 nearPoint{}, farPoint{};
  // The logical centre of an 800 x 600 window drawn at twice the size.
  ASSERT_TRUE(pointerRay({400, 300}, identity, identity, frame, nearPoint, farPoint));
  EXPECT_NEAR(nearPoint.x, 0.0f, 1e-5f);
  // The y of 300 doubles to 600, half of 1200, which is 0 in device space. Flipped before scaling
  // it would be 1200 - 300 = 900, doubled to 1800 and outside the viewport.
  EXPECT_NEAR(nearPoint.y, 0.0f, 1e-5f);
  ASSERT_TRUE(pointerRay({400, 0}, identity, identity, frame, nearPoint, farPoint));
  EXPECT_NEAR(nearPoint.y, 1.0f, 1e-5f) << "the top of the window is up in device space";
}

}  // namespace
}  // namespace quarix
