// The light classes in a camera scene: each class's type and defaults, and
// which lights the scene hands to the renderer (any visible light, ambient
// included, replaces the default one; hidden ones and those under a hidden
// parent do not count).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/frame_pump.h"
#include "renderers/null/null_renderer.h"
#include "scene/light_record.h"
#include "scene/visobj_natives.h"

namespace quarix {
namespace {

class LightRecorder : public NullRenderer {
public:
  LightRecorder() : NullRenderer(nullptr) {
    viewportX1 = 400;
    viewportY1 = 300;
  }
  // Keeps a copy of the light, so a test can look at it once the walk has returned.
  int addLight(const Light* light) override {
    lights.push_back(*light);
    return 0;
  }
  // Notes the colour and still passes it on, so the base renderer's own handling is unchanged.
  int setAmbientColor(uint32_t color) override {
    ambients.push_back(color);
    return NullRenderer::setAmbientColor(color);
  }
  std::vector<Light> lights;
  std::vector<uint32_t> ambients;
};

// No object is parented here, so world starts without lights. Each test builds the tree it needs
// with put, and holder serves as a parent between world and a light.
constexpr const char* kLights =
    "INSTANCE visobj_3d world\nEND\nINSTANCE visobj_3d holder\nEND\n"
    "INSTANCE light_ambient ambient\nEND\nINSTANCE light_directional sun\nEND\n"
    "INSTANCE light_point bulb\nEND\nINSTANCE light_spot spot\nEND\n";

class LayerLights : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pump.load(kLights)) << pump.printed();
    const TypeDescriptor* cameraClass = pump.layer().findClass("VISOBJ_CAMERA");
    ASSERT_NE(cameraClass, nullptr);
    // The camera record is built by hand: the defaults come first, since the name, layer and type
    // written next must not be overwritten, and only then does the record join the tree. With a
    // null parent it stands among the roots, where a walk started from null reaches it.
    initVisobjCamera(&camera_);
    camera_.base.base.header.nameRef = internName("cam");
    camera_.base.base.header.layer = &pump.layer();
    camera_.base.base.header.type = cameraClass->code;
    ASSERT_TRUE(pump.layer().objectTree().setParent(nullptr, reinterpret_cast<ScriptObject*>(&camera_)));
    camera_.base.size = {100, 100};
    // The camera refers to world as the scene it shows; world is not made its child.
    camera_.world = const_cast<ScriptObject*>(pump.object("world"));
    previous_ = quarixContext().renderer;
    quarixContext().renderer = &renderer;
  }
  void TearDown() override { quarixContext().renderer = previous_; }

  LightRecord* light(const char* name) {
    return reinterpret_cast<LightRecord*>(const_cast<ScriptObject*>(pump.object(name)));
  }
  void put(const char* parent, const char* child) {
    ASSERT_TRUE(pump.layer().objectTree().setParent(pump.object(parent), const_cast<ScriptObject*>(pump.object(child))));
  }
  // Runs one frame's walk and returns the types of the lights handed over, in order. The list is
  // emptied first, so the result covers this walk only. The walk is run without drawing, and the
  // lights are handed over all the same.
  std::vector<int32_t> handedTypes() {
    renderer.lights.clear();
    pump.layer().renderTree(nullptr, false, true);
    std::vector<int32_t> types;
    for (const Light& l : renderer.lights) types.push_back(l.members.lightType);
    return types;
  }

  test::FramePump pump;
  LightRecorder renderer;
  Renderer* previous_ = nullptr;
  VisobjCameraRecord camera_{};
};

TEST_F(LayerLights, EachClassSetsItsTypeOverTheSameDefaults) {
  const struct {
    const char* name;
    int32_t type;
  } cases[] = {{"ambient", kLightAmbient}, {"sun", kLightDirectional}, {"bulb", kLightPoint}, {"spot", kLightSpot}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LightRecord* l = light(c.name);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->members.lightType, c.type);
    // From here on the expected values are the same for all four classes; only the type differs
    // from row to row.
    EXPECT_EQ(l->members.ambient, 0x333333FFu);
    EXPECT_EQ(l->members.diffuse, 0xCCCCCCFFu);
    EXPECT_EQ(l->members.specular, 0x000000FFu);
    EXPECT_EQ(l->members.linearAttenuation, 10.0f);
    EXPECT_EQ(l->members.falloffAngle, 180.0f);
    EXPECT_TRUE(l->members.castShadows);
    EXPECT_TRUE(l->base.base.visible);
    EXPECT_EQ(l->base.scale.x, 1.0f);
  }
}

// Runs the shared initialiser alone, without a light class, which shows that the type is set by
// the classes and the other defaults are not.
TEST_F(LayerLights, APlainLightKeepsTypeZero) {
  LightRecord plain{};
  initLightRecord(&plain);
  EXPECT_EQ(plain.members.lightType, 0);
  EXPECT_EQ(plain.members.falloffAngle, 180.0f);
}

// Which lights of the scene reach the renderer, as the scene is changed.
TEST_F(LayerLights, VisibleLightsReplaceTheDefaultOneEach) {
  EXPECT_EQ(handedTypes(), std::vector<int32_t>{kLightDirectional}) << "an empty scene gets the default light";
  ASSERT_EQ(renderer.lights.size(), 1u);
  // The default light casts no shadows while a scripted light does by default, which tells it
  // apart from a directional light of the scene.
  EXPECT_FALSE(renderer.lights[0].members.castShadows);

  put("world", "ambient");
  EXPECT_EQ(handedTypes(), std::vector<int32_t>{kLightAmbient}) << "an ambient light counts as the scene's light";

  // The walk goes depth first in the order of adding: ambient, then holder with spot below it,
  // then bulb. That is why spot comes before bulb although it sits one level deeper.
  put("world", "holder");
  put("holder", "spot");
  put("world", "bulb");
  EXPECT_EQ(handedTypes(), (std::vector<int32_t>{kLightAmbient, kLightSpot, kLightPoint})) << "in walk order, once each";

  // Two ways to hide a light: ambient by its own flag, spot through holder while its own flag
  // stays true. Only bulb is left.
  light("ambient")->base.base.visible = false;
  reinterpret_cast<Visobj3dRecord*>(const_cast<ScriptObject*>(pump.object("holder")))->base.visible = false;
  EXPECT_EQ(handedTypes(), std::vector<int32_t>{kLightPoint}) << "hidden lights and those under a hidden parent";

  // The scene still contains three lights, but none is visible, so the default one comes back.
  light("bulb")->base.base.visible = false;
  EXPECT_EQ(handedTypes(), std::vector<int32_t>{kLightDirectional});
}

// A light is read at every frame: what a script changes reaches the next one.
TEST_F(LayerLights, MembersAndPlacementAreReadEachFrame) {
  put("world", "holder");
  put("holder", "spot");
  LightRecord* spot = light("spot");
  spot->members.diffuse = 0x10203040;
  spot->members.quadraticAttenuation = 2.5f;
  spot->base.position = {0, 0, 7};
  // The holder is moved along x and the spot along z, so each offset can be recognised on its own
  // in the result.
  reinterpret_cast<Visobj3dRecord*>(const_cast<ScriptObject*>(pump.object("holder")))->position = {5, 0, 0};
  ASSERT_EQ(handedTypes(), std::vector<int32_t>{kLightSpot});
  const Light& handed = renderer.lights[0];
  EXPECT_EQ(handed.members.diffuse, 0x10203040u);
  EXPECT_EQ(handed.members.quadraticAttenuation, 2.5f);
  // The placement's position stays relative to the parent, z 7 as set. The world matrix adds the
  // parent's offset: x is 5 + 0 = 5 in m[12].
  EXPECT_EQ(handed.placement.position.z, 7.0f);
  EXPECT_FLOAT_EQ(handed.placement.world.m[12], 5.0f) << "the parent's placement is in the light's world matrix";
  spot->members.diffuse = 0x50607080;
  handedTypes();
  // Looks the light up again, because handedTypes emptied and refilled the list, and the reference
  // taken above no longer refers to a valid element.
  EXPECT_EQ(renderer.lights.at(0).members.diffuse, 0x50607080u);
}

// An ambient light's colour must not carry over to the next camera's
// scene: each scene starts from the renderer's own ambient colour.
TEST_F(LayerLights, EachSceneStartsFromTheRenderersAmbientColour) {
  put("world", "ambient");
  renderer.ambients.clear();
  handedTypes();
  handedTypes();
  // One entry for each of the two walks, both the renderer's own colour. The light's ambient
  // member is 0x333333FF by default, so a colour carried over would show in the second entry.
  EXPECT_EQ(renderer.ambients, (std::vector<uint32_t>{0x000000FFu, 0x000000FFu}));
}

}  // namespace
}  // namespace quarix
