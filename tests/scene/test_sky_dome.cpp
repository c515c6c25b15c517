// sky_dome and world as the code generator lays them out, the dome's grid
// (counts, positions, texture coordinates, triangles) as its render
// callback builds it, its limits, and the camera placing the audio
// listener while it is drawn.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "scene/camera_class.h"
#include "scene/sky_dome_records.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"
#include "support/audio_listener.h"
#include "support/service_registry.h"
#include "types/record_offsets.h"

namespace quarix {

namespace {

class SkyDomeTest : public ::testing::Test {
protected:
  void SetUp() override { initSkyDome(&dome); }
  void TearDown() override { destroySkyDome(&dome); }

  // Builds the dome as its first draw does.
  void build() {
    dome.base.base.dirty = true;
    ASSERT_EQ(dome.base.base.renderCallback(&dome.base.base), 0);
  }
  MeshComponent& piece(int32_t i) { return *dome.base.base.meshComponents[i]; }

  SkyDomeRecord dome{};
};

TEST_F(SkyDomeTest, DefaultsMakeADomeFromTheZenithToTheHorizon) {
  EXPECT_TRUE(dome.base.base.dirty) << "a new dome is built at its first draw";
  ASSERT_EQ(dome.base.base.renderCallback(&dome.base.base), 0);
  EXPECT_FALSE(dome.base.base.dirty);
  ASSERT_EQ(dome.base.base.meshComponentCount, 1);
  const MeshComponent& c = piece(0);
  EXPECT_EQ(c.primitiveType, kPrimitiveTriangles);
  EXPECT_EQ(c.vertexCount, 31 * 9);
  EXPECT_EQ(c.indexCount, 30 * 15 * 3);
  // Column 0: the zenith, then down to the horizon straight ahead (+z).
  EXPECT_NEAR(c.vertices[0].position.y, 1000.0f, 1e-3f);
  EXPECT_NEAR(c.vertices[8].position.z, 1000.0f, 1e-3f);
  EXPECT_NEAR(c.vertices[8].position.y, 0.0f, 1e-3f);
  // A quarter of the way round: +x.
  EXPECT_NEAR(c.vertices[(30 / 4) * 9 + 8].position.x, 1000.0f * std::sin(2 * M_PI * 7 / 30), 1e-2f);
  EXPECT_FLOAT_EQ(c.vertices[0].texcoord0.y, 1.0f);
  EXPECT_FLOAT_EQ(c.vertices[8].texcoord0.y, 0.0f);
  EXPECT_FLOAT_EQ(c.vertices[9 * 15].texcoord0.x, 0.5f);
  // The first triangle closes the cap: (q + 1, p + 1, p).
  EXPECT_EQ(c.indices[0], 10);
  EXPECT_EQ(c.indices[1], 1);
  EXPECT_EQ(c.indices[2], 0);
  EXPECT_EQ(c.indices[3], 11) << "then (q + j + 1, p + j + 1, p + j) for j = 1";
  for (int32_t i = 0; i < c.indexCount; ++i) ASSERT_LT(c.indices[i], c.vertexCount);
  // Unlit, without depth, white; its size the dome's extent.
  EXPECT_FALSE(c.material.lighting);
  EXPECT_FALSE(c.material.zbuffer);
  EXPECT_FALSE(c.material.zwriteEnable);
  EXPECT_FALSE(c.material.additiveColor);
  EXPECT_EQ(c.material.diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(c.native.x, 2000.0f);
  EXPECT_EQ(dome.base.size.y, 2000.0f);
  EXPECT_EQ(dome.base.native.z, 2000.0f);

  // Not dirty: the next draw builds nothing.
  MeshComponent* kept = &piece(0);
  kept->vertices[0].position.y = 7.0f;
  EXPECT_EQ(dome.base.base.renderCallback(&dome.base.base), 0);
  EXPECT_EQ(kept->vertices[0].position.y, 7.0f);
}

TEST_F(SkyDomeTest, AmountsAreClampedAndStored) {
  dome.sphereAmount = 5.0f;
  dome.textureAmount = -1.0f;
  build();
  EXPECT_EQ(dome.sphereAmount, 2.0f);
  EXPECT_EQ(dome.textureAmount, 0.0f);
  // Two quarter turns reach the nadir.
  EXPECT_NEAR(piece(0).vertices[8].position.y, -1000.0f, 1e-3f);
  dome.sphereAmount = 1.0f;
  dome.textureAmount = 0.5f;
  build();
  EXPECT_FLOAT_EQ(piece(0).vertices[0].texcoord0.y, 0.5f);
  EXPECT_FLOAT_EQ(piece(0).vertices[8].texcoord0.y, 0.0f);
}

TEST_F(SkyDomeTest, LargeCountsAreBoundedAndSplitAt16BitIndices) {
  // Past the limits: brought to them (they used to be taken whole, and more
  // than 65,536 vertices wrapped the 16-bit indices).
  dome.nx = 5000;
  dome.ny = 600;
  build();
  EXPECT_EQ(dome.nx, 1024);
  EXPECT_EQ(dome.ny, 512);
  const int32_t count = dome.base.base.meshComponentCount;
  ASSERT_GT(count, 1);
  int64_t triangles = 0;
  float lastX = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const MeshComponent& c = piece(i);
    ASSERT_LE(c.vertexCount, 65536);
    for (int32_t k = 0; k < c.indexCount; ++k) ASSERT_LT(c.indices[k], c.vertexCount) << "piece " << i;
    triangles += c.indexCount / 3;
    if (i > 0) {
      EXPECT_FLOAT_EQ(c.vertices[0].texcoord0.x, lastX) << "each piece starts where the last ended";
    }
    lastX = c.vertices[c.vertexCount - 1].texcoord0.x;
  }
  EXPECT_EQ(triangles, int64_t{1024} * (2 * 512 - 1));
  EXPECT_FLOAT_EQ(lastX, 1.0f);

  // At the edge: 255 x 255 segments make exactly 65,536 vertices, one
  // piece; one column more needs a second.
  dome.nx = 255;
  dome.ny = 255;
  build();
  ASSERT_EQ(dome.base.base.meshComponentCount, 1);
  EXPECT_EQ(piece(0).vertexCount, 65536);
  dome.nx = 256;
  build();
  EXPECT_EQ(dome.base.base.meshComponentCount, 2);
}

TEST_F(SkyDomeTest, CountsBelowOneMakeNoDome) {
  build();
  dome.ny = 0;
  build();
  EXPECT_EQ(dome.base.base.meshComponentCount, 0);
  EXPECT_EQ(dome.base.native.x, 0.0f);
  dome.ny = 3;
  dome.nx = -2;
  build();
  EXPECT_EQ(dome.base.base.meshComponentCount, 0);
}

TEST(World, GravityPointsDown) {
  WorldRecord world{};
  initWorld(&world);
  EXPECT_FLOAT_EQ(world.gravity.y, -9.81f);
  EXPECT_EQ(world.gravity.x, 0.0f);
  EXPECT_EQ(world.base.scale.z, 1.0f);
}

class LayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("scene");
    types.pushScope();
    types.declareBuiltinTypes();
    types.layoutPendingClasses(true);
  }
  int64_t memberOffset(const char* className, const std::string& name) {
    const TypeDescriptor* owner = types.findClass(className);
    return owner == nullptr ? -2 : test::memberOffset(owner, name);
  }
  Types types;
};

TEST_F(LayoutTest, RecordsMatchTheCompiledLayouts) {
  const struct {
    const char* owner;
    const char* name;
    size_t offset;
  } members[] = {
      {"sky_dome", "filename", offsetof(SkyDomeRecord, filename)},
      {"sky_dome", "nx", offsetof(SkyDomeRecord, nx)},
      {"sky_dome", "radius", offsetof(SkyDomeRecord, radius)},
      {"sky_dome", "sphere_amount", offsetof(SkyDomeRecord, sphereAmount)},
      {"sky_dome", "TEXTURE", offsetof(SkyDomeRecord, texture)},
      {"world", "gravity", offsetof(WorldRecord, gravity)},
  };
  for (const auto& m : members) EXPECT_EQ(memberOffset(m.owner, m.name), static_cast<int64_t>(m.offset)) << m.name;
  EXPECT_EQ(types.typeSize(types.findClass("sky_dome")->code), sizeof(SkyDomeRecord));
  EXPECT_EQ(types.typeSize(types.findClass("world")->code), sizeof(WorldRecord));
}

// The audio side's listener, as a test sees it.
class ListenerRecorder : public AudioListener {
public:
  int32_t setListenerAttributes(int32_t index, const ListenerVector& position, const ListenerVector& velocity,
                                const ListenerVector& forward, const ListenerVector& up) override {
    calls.push_back({static_cast<float>(index), position.x, position.y, position.z, velocity.x + velocity.y + velocity.z,
                     forward.z, up.y});
    return answer;
  }
  std::vector<std::vector<float>> calls;
  int32_t answer = 0;
};

TEST(CameraListener, TheListenerHearsFromTheEyeWhileTheCameraIsDrawn) {
  CameraRecord camera{};
  initCamera(&camera);
  VisobjRecord& object = camera.base.base.base;
  ASSERT_NE(object.renderCallback, nullptr);
  EXPECT_EQ(object.renderCallback(&object), 0) << "no audio: nothing to place, drawing goes on";

  ListenerRecorder listener;
  AudioListener* before = services().install<AudioListener>(&listener);
  cameraForward(&camera, 10.0f);
  cameraYaw(&camera, 90.0f);
  EXPECT_EQ(object.renderCallback(&object), 0);
  ASSERT_EQ(listener.calls.size(), 1u);
  // Listener 0 at the eye (0, 0, 20 - 10), still, facing -z with +y up:
  // the listener's orientation does not follow the camera's.
  EXPECT_EQ(listener.calls[0], (std::vector<float>{0, 0, 0, 10, 0, -1, 1}));
  listener.answer = -1;
  EXPECT_EQ(object.renderCallback(&object), -1) << "the output's refusal is the callback's";
  services().install<AudioListener>(before);
  destroyCamera(&camera);
}

}  // namespace
}  // namespace quarix
