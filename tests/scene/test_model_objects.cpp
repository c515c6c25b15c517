// model_static_3d and model_3d over the skinned sample model file (a quad
// whose right side follows the "Arm" bone, 0.25 of it, which rises by 1
// between frames 0 and 10, and starts again there): loading by file name, the draw flags, posing
// only at a new time, the file's own motion, and the blend into a new one.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "objects/values/matrix_ops.h"
#include "scene/model_object_records.h"
#include "scene3d/model.h"
#include "scene3d/motion.h"
#include "scene3d/records/mesh_component.h"
#include "support/memory.h"

namespace quarix {
namespace {

const std::string kSkinned = std::string(QUARIX_MODEL_SEEDS) + "/skinned.bz3";

template <typename Record, void (*Init)(Record*), void (*Destroy)(Record*)>
struct Made {
  Made() { Init(&record); }
  ~Made() { Destroy(&record); }
  Record record{};
};

struct Static3d : Made<ModelStatic3dRecord, &initModelStatic3d, &destroyModelStatic3d> {
  VisobjRecord& visobj() { return record.base.base.base; }
  void load(const std::string& name) {
    record.filename = scriptStringFromUtf8(name.c_str());
    loadStaticModel3d(&record);
  }
};

struct Posed : Made<Model3dRecord, &initModel3d, &destroyModel3d> {
  VisobjRecord& visobj() { return record.base.base.base.base; }
  int32_t draw(float time) {
    record.time = time;
    return visobj().renderCallback(&visobj());
  }
  // The y of the quad's corner (1, 1) as last shown.
  float cornerY() { return visobj().meshComponents[0]->vertices[2].position.y; }
};

class ModelObjects : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }
};

TEST_F(ModelObjects, StaticModelsShowTheFilesComponents) {
  Static3d object;
  object.load(kSkinned);
  ASSERT_NE(object.record.base.model, nullptr);
  ASSERT_EQ(object.visobj().meshComponentCount, 1);
  EXPECT_FALSE(object.visobj().ownsMeshComponents);
  EXPECT_TRUE(object.visobj().meshComponents[0]->staticBuffers);
  EXPECT_EQ(object.record.base.base.native.x, object.record.base.model->size.x);
  // Each draw gives the components the object's flags.
  object.record.base.isSmoothed = false;
  EXPECT_EQ(object.visobj().renderCallback(&object.visobj()), 0);
  const Material& m = object.visobj().meshComponents[0]->material;
  EXPECT_FALSE(m.gouraudShading);
  EXPECT_TRUE(m.lighting && m.zbuffer && m.zwriteEnable && m.normalizeNormals && m.backfaceCulling);

  // No name, or a file that is not there: nothing to show.
  for (const char* name : {"", "/nonexistent/model.bz3"}) {
    object.load(name);
    EXPECT_EQ(object.record.base.model, nullptr) << name;
    EXPECT_EQ(object.visobj().meshComponentCount, 0) << name;
    EXPECT_EQ(object.record.base.base.native.x, 0.0f) << name;
    EXPECT_EQ(object.visobj().renderCallback(&object.visobj()), -1) << name;
  }
}

TEST_F(ModelObjects, Model3dPlaysItsFilesOwnMotionAtNewTimesOnly) {
  Posed object;
  EXPECT_EQ(object.draw(0), -1) << "no model yet";
  object.record.base.filename = scriptStringFromUtf8(kSkinned.c_str());
  loadStaticModel3d(&object.record.base);
  ASSERT_EQ(object.draw(0), 0);
  ASSERT_NE(object.record.posedModel, nullptr);
  EXPECT_EQ(object.visobj().meshComponents[0], object.record.posedModel->components[0]);
  EXPECT_NEAR(object.cornerY(), 1.0f, 1e-5f);
  ASSERT_EQ(object.draw(5), 0);
  EXPECT_NEAR(object.cornerY(), 1.125f, 1e-5f);
  // The same time again is not posed again.
  object.visobj().meshComponents[0]->vertices[2].position.y = 7.0f;
  ASSERT_EQ(object.draw(5), 0);
  EXPECT_EQ(object.cornerY(), 7.0f);
  ASSERT_EQ(object.draw(2.5f), 0);
  EXPECT_NEAR(object.cornerY(), 1.0625f, 1e-5f);
  // The model the file holds is left as it was.
  EXPECT_NEAR(object.record.base.base.model->components[0]->vertices[2].position.y, 1.0f, 1e-5f);
}

// Normals asked for twice on a model_3d of a file without a skeleton: its
// unposed copy borrows the vertex arrays of the object's own normals copy,
// which the second command replaces; what is shown next is never a freed
// array (the sanitizer build watches this one).
TEST_F(ModelObjects, NormalsAgainLeaveNothingFreedOnShow) {
  Posed object;
  object.record.base.filename = scriptStringFromUtf8((std::string(QUARIX_MODEL_SEEDS) + "/written.bz3").c_str());
  loadStaticModel3d(&object.record.base);
  ASSERT_NE(object.record.base.base.model, nullptr);
  mesh3dCalcNormals(&object.record.base.base);
  ASSERT_EQ(object.draw(0), 0);
  ASSERT_GT(object.visobj().meshComponentCount, 0);
  EXPECT_EQ(object.visobj().meshComponents[0]->vertices, object.record.base.base.model->components[0]->vertices);
  mesh3dCalcFaceNormals(&object.record.base.base);
  ASSERT_EQ(object.draw(0), 0);
  const MeshComponent& shown = *object.visobj().meshComponents[0];
  EXPECT_EQ(shown.vertices, object.record.base.base.model->components[0]->vertices);
  float sum = 0.0f;
  for (int32_t i = 0; i < shown.vertexCount; ++i) sum += shown.vertices[i].normal.z;
  EXPECT_TRUE(std::isfinite(sum));
}

// A second motion, played through an animation, replaces the file's over
// blend_duration frames from the time it is first seen. Both motions are
// keyed (kind 5) ones of the two bones at rest; the new one lifts the arm
// by 2 throughout. (Model files keep their bone names in lower case.)
TEST_F(ModelObjects, Model3dBlendsIntoANewMotion) {
  Posed object;
  object.record.base.filename = scriptStringFromUtf8(kSkinned.c_str());
  loadStaticModel3d(&object.record.base);
  auto keyed = [](float armY) {
    auto motion = std::make_unique<Motion>();
    motion->kind = kMotionKeyed;
    Bone* root = motion->addBone();
    root->name = scriptStringFromUtf8("root");
    root->rotation = {0, 0, 0, 1};
    root->scale = {1, 1, 1};
    Bone* arm = motion->addBone();
    arm->name = scriptStringFromUtf8("arm");
    arm->parentName = scriptStringFromUtf8("root");
    arm->position = {1, armY, 0};
    arm->rotation = {0, 0, 0, 1};
    arm->scale = {1, 1, 1};
    motion->buildHierarchy();
    return motion;
  };
  std::unique_ptr<Motion> still = keyed(0), lifted = keyed(2);
  AnimationRecord animation{};
  animation.header.type = kClassAnimation;
  animation.motion = still.get();
  object.record.animation = &animation;
  object.record.blendDuration = 10;
  ASSERT_EQ(object.draw(90), 0);
  EXPECT_NEAR(object.cornerY(), 1.0f, 1e-5f);
  animation.motion = lifted.get();
  const struct {
    float time, y;
  } steps[] = {{100, 1.0f}, {105, 1.25f}, {110, 1.5f}, {120, 1.5f}};
  for (const auto& step : steps) {
    ASSERT_EQ(object.draw(step.time), 0);
    EXPECT_NEAR(object.cornerY(), step.y, 1e-4f) << "time " << step.time;
  }
  EXPECT_EQ(object.record.lastMotion, lifted.get());
}

}  // namespace
}  // namespace quarix
