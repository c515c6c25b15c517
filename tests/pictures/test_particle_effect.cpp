// particle_effect_2d as the code generator lays it out must be the record
// the natives read; a new effect's defaults; count cut to its range; what a
// draw makes of the particles (components within reach of 16-bit indices)
// and of settings that are not numbers.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "../common/temp_dir.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "types/record_offsets.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "images/image_files.h"
#include "pictures/particle_effect_natives.h"
#include "renderers/atlas/texture_cache.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "scene3d/records/mesh_component.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Follows particle_effect_2d from its compiled layout to the mesh it draws. The layout test
// compares the class built by the code generator with the C++ record, member by member and in
// total size. The fixtures give each test a fresh effect and log file, and the drawing one adds a
// small picture and a renderer that makes texture records only. Drawing tests set particle state
// directly, call drawParticleEffect and read the vertices and indices back. The renderer service
// and the caches outlive a test, so its teardown has to restore them.
struct ExpectedMember {
  const char* name;
  // Counted from the start of ParticleEffectRecord, not from the nested settings.
  size_t offset;
};

// The script class lists the settings as its own members while the C++ record nests them in a
// struct, so the two offsets are added.
#define SETTING(name, field) {name, offsetof(ParticleEffectRecord, settings) + offsetof(ParticleSettings, field)}

TEST(ParticleEffectClass, TheRecordIsTheCompiledLayout) {
  Types types;
  types.beginModule("pictures");
  types.pushScope();
  types.declareBuiltinTypes();
  // Offsets and sizes are read only after this step, which lays out the classes declared above.
  types.layoutPendingClasses(true);
  const TypeDescriptor* owner = types.findClass("particle_effect_2d");
  ASSERT_NE(owner, nullptr);
  const ExpectedMember expected[] = {
      SETTING("velocity", velocity),
      SETTING("spread", spread),
      SETTING("time_to_live", timeToLive),
      SETTING("time_to_live_spread", timeToLiveSpread),
      SETTING("angular_velocity", angularVelocity),
      SETTING("angular_velocity_spread", angularVelocitySpread),
      SETTING("count", count),
      SETTING("gravity", gravity),
      SETTING("ground_plane", groundPlane),
      SETTING("random_tint", randomTint),
      SETTING("min_tint", minTint),
      SETTING("max_tint", maxTint),
      SETTING("min_x_start", minXStart),
      SETTING("max_x_start", maxXStart),
      SETTING("min_y_start", minYStart),
      SETTING("max_y_start", maxYStart),
      SETTING("release_mode", releaseMode),
      SETTING("x_sin_period", xSinPeriod),
      SETTING("x_sin_amplitude", xSinAmplitude),
      SETTING("y_sin_period", ySinPeriod),
      SETTING("y_sin_amplitude", ySinAmplitude),
      SETTING("x2_sin_period", x2SinPeriod),
      SETTING("x2_sin_amplitude", x2SinAmplitude),
      SETTING("y2_sin_period", y2SinPeriod),
      SETTING("y2_sin_amplitude", y2SinAmplitude),
      SETTING("start_alpha", startAlpha),
      SETTING("end_alpha", endAlpha),
      {"PARTICLES", offsetof(ParticleEffectRecord, particles)},
      {"BIT_TIME", offsetof(ParticleEffectRecord, bitTime)},
      {"LAST_TIME", offsetof(ParticleEffectRecord, lastTime)},
  };
  test::expectOwnRecordMembers(owner, expected);
  // Matching offsets alone would miss an extra member or different padding at the end of the
  // record.
  EXPECT_EQ(types.typeSize(owner->code), sizeof(ParticleEffectRecord));
}

class ParticleEffectTest : public ::testing::Test {
protected:
  // ParticleDrawTest inherits this, so it runs once for each of the two suites and gcInit has to
  // bear a second call in one process.
  static void SetUpTestSuite() { gcInit(); }
  void SetUp() override {
    // The log path is set before the effect is made, so that messages from the initialiser land in
    // this test's file too.
    setLogFilePath(dir.file("log"));
    initParticleEffect(&effect);
  }
  void TearDown() override {
    destroyParticleEffect(&effect);
    // The path is reset while the directory still exists, because dir is destroyed only after
    // TearDown.
    setLogFilePath("");
  }
  std::string log() const { return test::readFile(dir.file("log")); }

  test::TempDir dir;
  ParticleEffectRecord effect{};
};

TEST_F(ParticleEffectTest, ANewEffectHasItsDefaultsAndAHundredParticles) {
  const ParticleSettings& s = effect.settings;
  EXPECT_EQ(s.count, 100);
  ASSERT_NE(effect.particles, nullptr);
  EXPECT_EQ(effect.particles->particles.size(), 100u);
  EXPECT_EQ(s.timeToLive, 1000u);
  EXPECT_EQ(s.timeToLiveSpread, 0u);
  EXPECT_EQ(s.minTint, 0x000000FFu);
  EXPECT_EQ(s.maxTint, 0xFFFFFFFFu);
  EXPECT_EQ(s.xSinPeriod, 1000.0f);
  EXPECT_EQ(s.ySinPeriod, 1000.0f);
  EXPECT_EQ(s.y2SinPeriod, 0.0f);
  EXPECT_EQ(s.startAlpha, 255);
  EXPECT_EQ(s.endAlpha, 0);
  EXPECT_FALSE(s.randomTint);
  EXPECT_EQ(s.releaseMode, 0.0f);
  EXPECT_EQ(effect.bitTime, 0);
  EXPECT_EQ(effect.base.base.base.renderCallback, &drawParticleEffect);
  EXPECT_TRUE(effect.base.hasMipmaps) << "the image part's own defaults";
  // Particle i starts at age -i * 1000 / 100, so the last of the hundred waits 990 before its life
  // begins.
  EXPECT_EQ(effect.particles->particles[99].age, -990) << "births spread over one life";
}

TEST_F(ParticleEffectTest, CountIsCutToItsRangeWithALogLine) {
  struct Case {
    int32_t count;
    int32_t made;
    const char* logged;
  };
  // Both limits are themselves allowed: 0 and 65000 are kept and log nothing. A null message means
  // that the log must not grow at all.
  const Case cases[] = {
      {-5, 0, "particle_effect_2d: count -5 is below 0; no particles are made"},
      {70000, 65000, "particle_effect_2d: count 70000 is more than 65000; 65000 particles are made"},
      {2147483647, 65000, "particle_effect_2d: count 2147483647 is more than 65000"},
      {65000, 65000, nullptr},
      {0, 0, nullptr},
      {4, 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // The log file keeps growing across the cases, so its earlier length marks where this case's
    // lines start.
    const size_t before = log().size();
    // The setting is written first and the handler then corrects it in place, so the count read
    // back is the cut one.
    effect.settings.count = c.count;
    particleEffectOnSetCount(&effect);
    EXPECT_EQ(effect.settings.count, c.made);
    EXPECT_EQ(effect.particles->particles.size(), static_cast<size_t>(c.made));
    const std::string logged = log().substr(before);
    if (c.logged != nullptr) {
      EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    } else {
      EXPECT_EQ(logged, "");
    }
  }
}

// Textures that exist only as records: enough for the atlas to place a
// picture.
class AcceptingRenderer : public Renderer {
public:
  // The record keeps the format and size it was asked for, but no device texture stands behind it.
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    return new Texture(format, flags, width, height);
  }
  int textureDrop(Texture*) override { return 0; }
  // The pixels are ignored, as the tests look only at the mesh and at whether a texture was
  // assigned.
  int textureUpdateRect(Texture*, int32_t, int32_t, int32_t, int32_t, const void*) override { return 0; }
};

class ParticleDrawTest : public ParticleEffectTest {
protected:
  void SetUp() override {
    ParticleEffectTest::SetUp();
    // install hands back the renderer that was registered before, which TearDown needs to put
    // back.
    previous_ = services().install<Renderer>(&renderer_);
    const std::string picture = dir.file("dot.png");
    // The 4 x 4 size matters: it puts a quad's corners 2 away from its particle, which the corner
    // checks rely on.
    ASSERT_EQ(saveImage(picture.c_str(), Image(kImageRgba, 4, 4), 1.0f), 0);
    effect.base.filename = scriptStringFromStdString(picture);
  }
  void TearDown() override {
    // The effect goes before the caches it draws from, and the caches are emptied while renderer_
    // is still installed, so textures they drop go to the renderer that made them. The base
    // TearDown destroys the effect again, so destroyParticleEffect must leave a record that can be
    // destroyed twice.
    destroyParticleEffect(&effect);
    textureCache().clear();
    imageCache().clear();
    services().install<Renderer>(previous_);
    ParticleEffectTest::TearDown();
  }

  VisobjRecord& visobj() { return effect.base.base.base; }

  // count particles, each released and alive, particle i at (i % 1000, i / 1000).
  void makeReleased(int32_t count) {
    effect.settings.count = count;
    // This call makes the particle list for the new count, so the states below must be set after
    // it.
    particleEffectOnSetCount(&effect);
    ParticleList& particles = effect.particles->particles;
    for (size_t i = 0; i < particles.size(); ++i) {
      Particle& p = particles[i];
      p.released = true;
      p.age = 1;
      // A life this long against an age of 1 keeps every particle alive while it is drawn.
      p.life = 1000000;
      // Both the current and the base position are set, so the drawn place is known from i alone:
      // particle 16384 is at (384, 16).
      p.x = p.baseX = static_cast<float>(i % 1000);
      p.y = p.baseY = static_cast<float>(i / 1000);
    }
  }

  AcceptingRenderer renderer_;
  Renderer* previous_ = nullptr;
};

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutAPicture) {
  effect.base.filename = nullptr;
  EXPECT_EQ(drawParticleEffect(&visobj()), -1);
  EXPECT_EQ(visobj().meshComponentCount, 0);
}

TEST_F(ParticleDrawTest, ParticlesPastWhatSixteenBitIndicesReachGoToFurtherComponents) {
  struct Case {
    int32_t count;
    std::vector<int32_t> perComponent;
  };
  // Each particle takes 4 vertices, so 16384 of them use indices 0 to 65535, all that 16 bits can
  // hold, and one more needs a second component. 65000 fills three components and leaves 15848 for
  // a fourth. A count of 0 still gives one component, with no vertices.
  const Case cases[] = {
      {100, {100}},
      {16384, {16384}},
      {16385, {16384, 1}},
      {20000, {16384, 3616}},
      {65000, {16384, 16384, 16384, 15848}},
      {0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    makeReleased(c.count);
    // The same effect is drawn for every case, so the component count must also shrink, here from
    // four to one at the end.
    ASSERT_EQ(drawParticleEffect(&visobj()), 0);
    ASSERT_EQ(visobj().meshComponentCount, static_cast<int32_t>(c.perComponent.size()));
    // Number of the component's first particle in the whole list. Vertices and indices restart at
    // 0 in each component, while positions follow the overall number.
    int32_t first = 0;
    for (size_t k = 0; k < c.perComponent.size(); ++k) {
      SCOPED_TRACE(k);
      const MeshComponent& component = *visobj().meshComponents[k];
      const int32_t here = c.perComponent[k];
      ASSERT_EQ(component.vertexCount, here * 4);
      ASSERT_EQ(component.indexCount, here * 6);
      EXPECT_EQ(component.primitiveType, kPrimitiveTriangles);
      EXPECT_NE(component.material.texture[0].texture, nullptr);
      EXPECT_FALSE(component.material.lighting);
      // Indices are relative to their own component, so each must stay below its vertex count.
      for (int32_t j = 0; j < component.indexCount; ++j) ASSERT_LT(component.indices[j], component.vertexCount);
      if (here > 0) {
        // The last particle of the component: its quad's first corner is
        // (-2, -2) from its place, the picture being 4 x 4.
        const int32_t i = first + here - 1;
        const Vertex& corner = component.vertices[(here - 1) * 4];
        EXPECT_EQ(corner.position.x, static_cast<float>(i % 1000 - 2)) << "particle " << i;
        EXPECT_EQ(corner.position.y, static_cast<float>(i / 1000 - 2)) << "particle " << i;
        // Each quad's indices start at its own first vertex, four further on than the quad before.
        EXPECT_EQ(component.indices[(here - 1) * 6], (here - 1) * 4);
      }
      first += here;
    }
  }
}

TEST_F(ParticleDrawTest, ASettingThatIsNotANumberIsReportedOnceAndNothingIsDrawn) {
  makeReleased(3);
  effect.settings.gravity.x = std::nanf("");
  EXPECT_EQ(drawParticleEffect(&visobj()), -1);
  // The second draw fails in the same way, which is what shows that the message is not repeated.
  EXPECT_EQ(drawParticleEffect(&visobj()), -1);
  const std::string once = "particle_effect_2d: gravity is not a finite number; the particles are not drawn";
  const std::string logged = log();
  ASSERT_NE(logged.find(once), std::string::npos) << logged;
  // The second search starts one character past the first match, so it finds only a further copy.
  EXPECT_EQ(logged.find(once, logged.find(once) + 1), std::string::npos) << "reported once";
  // makeReleased put particle 0 at x = 0. Had the gravity reached it, x would be NaN and compare
  // unequal.
  EXPECT_EQ(effect.particles->particles[0].x, 0.0f) << "not moved";
  effect.settings.gravity.x = 0.0f;
  // The failure does not stick: once gravity is finite again, the same effect draws.
  EXPECT_EQ(drawParticleEffect(&visobj()), 0);
}

}  // namespace
}  // namespace quarix
