// A drawable object pointing its component array at a model's components:
// it owns the array, never the components. (Run under the sanitizer build,
// a leaked array or a component destroyed twice fails these cases.)
#include <gtest/gtest.h>

#include <vector>

#include "scene/visobj_natives.h"
#include "scene3d/model.h"

namespace quarix {
namespace {

void addTriangle(Model& model) {
  std::vector<Vertex> vertices(3);
  std::vector<uint16_t> indices = {0, 1, 2};
  ASSERT_NE(model.addComponent(vertices, indices, kPrimitiveTriangles), nullptr);
}

TEST(VisobjModelComponents, PointsAtTheModelsComponents) {
  Model model;
  addTriangle(model);
  addTriangle(model);
  Visobj3dRecord object{};
  initVisobj3d(&object);
  visobjUseModelComponents(&object.base, &model);
  ASSERT_EQ(object.base.meshComponentCount, 2);
  EXPECT_EQ(object.base.meshComponents[0], model.components[0]);
  EXPECT_EQ(object.base.meshComponents[1], model.components[1]);
  EXPECT_FALSE(object.base.ownsMeshComponents);

  // The same count keeps the array; another count makes a new one.
  MeshComponent** array = object.base.meshComponents;
  visobjUseModelComponents(&object.base, &model);
  EXPECT_EQ(object.base.meshComponents, array);
  addTriangle(model);
  visobjUseModelComponents(&object.base, &model);
  ASSERT_EQ(object.base.meshComponentCount, 3);
  EXPECT_EQ(object.base.meshComponents[2], model.components[2]);

  Model empty;
  visobjUseModelComponents(&object.base, &empty);
  EXPECT_EQ(object.base.meshComponentCount, 0);
  EXPECT_EQ(object.base.meshComponents, nullptr);

  visobjUseModelComponents(&object.base, &model);
  destroyVisobj(&object.base);  // the array goes, the components stay
  EXPECT_EQ(model.components[0]->vertexCount, 3);
}

TEST(VisobjModelComponents, OwnedComponentsGoFirst) {
  Model model;
  addTriangle(model);
  Visobj2dRecord object{};
  initVisobj2d(&object);
  ASSERT_NE(visobjOwnSingleComponent(&object.base, kPrimitiveTriangles, 4, 6), nullptr);
  visobjUseModelComponents(&object.base, &model);  // the same count: one
  ASSERT_EQ(object.base.meshComponentCount, 1);
  EXPECT_EQ(object.base.meshComponents[0], model.components[0]);
  EXPECT_FALSE(object.base.ownsMeshComponents);
  destroyVisobj(&object.base);
  EXPECT_EQ(model.components[0]->indexCount, 3);
}

}  // namespace
}  // namespace quarix
