// The geometry container: adding components within the 16-bit limit,
// clone and clear ownership, and expanding indexed vertices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/test_log_capture.h"
#include "scene3d/model.h"
#include "scene3d/model_textures.h"
#include "support/memory.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Value-initialises the vertex, so the normal and every other field not set here start at zero.
// Only the position and an opaque white diffuse are given.
Vertex at(float x, float y = 0.0f) {
  Vertex v{};
  v.position = {x, y, 0.0f};
  v.diffuse = 0xFFFFFFFFu;
  return v;
}

// Vertex i sits at x = i, so after a copy or an expansion the x of a vertex tells which one it
// was. Floats hold these whole numbers exactly, even for the 65537 vertices of the largest row.
std::vector<Vertex> row(size_t count) {
  std::vector<Vertex> vertices;
  for (size_t i = 0; i < count; ++i) vertices.push_back(at(static_cast<float>(i)));
  return vertices;
}

// Counts the texture records released, in place of the picture library.
class CountingTextureRelease final : public ModelTextureRelease {
public:
  // Keeps the pointer and never looks through it, so a test may hand in addresses that hold no
  // real texture record.
  void release(Texture2dRecord* texture) override { released.push_back(texture); }
  std::vector<Texture2dRecord*> released;
};

class ModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    gcInit();
    // install returns the service that was there before. It is kept because textures_ dies with
    // the fixture, and TearDown must put the old one back before then.
    previous_ = services().install<ModelTextureRelease>(&textures_);
  }
  void TearDown() override { services().install<ModelTextureRelease>(previous_); }

  CountingTextureRelease textures_;

private:
  ModelTextureRelease* previous_ = nullptr;
};

// addComponent takes over the contents of both vectors and leaves them empty. The model owns the
// component, and the returned pointer is the one listed in components.
TEST_F(ModelTest, AddComponentMovesTheVectors) {
  Model model;
  std::vector<Vertex> vertices = row(3);
  std::vector<uint16_t> indices = {0, 1, 2};
  MeshComponent* component = model.addComponent(vertices, indices, kPrimitiveTriangles);
  ASSERT_NE(component, nullptr);
  EXPECT_TRUE(vertices.empty());
  EXPECT_TRUE(indices.empty());
  ASSERT_EQ(model.components.size(), 1u);
  EXPECT_EQ(model.components[0], component);
  EXPECT_EQ(component->primitiveType, kPrimitiveTriangles);
  EXPECT_EQ(component->vertexCount, 3);
  EXPECT_EQ(component->vertices[2].position.x, 2.0f);
  EXPECT_EQ(component->indices[1], 1);
}

// A 16-bit index reaches 0 to 65535, so 65536 vertices is the largest addressable count, and each
// index must be below the vertex count. With 65537 vertices the component is refused even though
// the indices 0, 1, 2 are fine. No vertices and no indices is accepted, as no index is out of
// range.
TEST_F(ModelTest, AddComponentRefusesWhatIndicesCannotAddress) {
  struct {
    const char* name;
    size_t vertices;
    std::vector<uint16_t> indices;
    bool accepted;
  } const cases[] = {
      {"65536 vertices, the last one indexed", 65536, {0, 65535, 1}, true},
      {"65537 vertices", 65537, {0, 1, 2}, false},
      {"an index past the vertices", 3, {0, 1, 3}, false},
      {"no vertices, one index", 0, {0}, false},
      {"nothing at all", 0, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    Model model;
    std::vector<Vertex> vertices = row(c.vertices);
    std::vector<uint16_t> indices = c.indices;
    MeshComponent* component = model.addComponent(vertices, indices, kPrimitiveTriangles);
    EXPECT_EQ(component != nullptr, c.accepted);
    EXPECT_EQ(model.components.size(), c.accepted ? 1u : 0u);
    // The vectors are emptied on refusal too, so a caller can't retry with the same ones.
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
    // The log names the method exactly when the component was refused.
    EXPECT_EQ(log.text().find("Model::addComponent") != std::string::npos, !c.accepted) << log.text();
  }
}

// Clone makes new components with their own vertex and index arrays, but copies the material and
// texture lists as pointers to the same records. Only the source may free those records, which the
// second half checks by clearing one clone and deleting another.
TEST_F(ModelTest, CloneCopiesComponentsAndSharesRecords) {
  Model source;
  source.size = {1.0f, 2.0f, 3.0f};
  std::vector<Vertex> vertices = row(4);
  std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
  MeshComponent* original = source.addComponent(vertices, indices, kPrimitiveTriangles);
  original->centre = {0.5f, 0.5f, 0.0f};
  original->material.diffuse = 0x00FF00FFu;
  // The clone's vbo must come out null, although the source's points at a cell: a buffer made for
  // one component's vertices isn't passed on to the copy.
  uint32_t vboCell = 7;
  original->vbo = &vboCell;
  void* weightHeads[4] = {};
  original->boneWeights = weightHeads;
  Material* material = source.addMaterial();
  ASSERT_NE(material, nullptr);
  material->diffuse = 0x80FF40FFu;
  // These bytes only supply two distinct, aligned addresses. The installed release service
  // collects the pointers and doesn't read the memory.
  alignas(16) unsigned char textureMemory[2][64] = {};
  source.textures = {reinterpret_cast<Texture2dRecord*>(textureMemory[0]),
                     reinterpret_cast<Texture2dRecord*>(textureMemory[1])};
  source.boneNames = {u"hip", u"knee"};
  source.boneMatrices.resize(2);
  source.boneMatrices[1].m[12] = 4.0f;

  std::unique_ptr<Model> copy(source.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->size.z, 3.0f);
  ASSERT_EQ(copy->components.size(), 1u);
  const MeshComponent* made = copy->components[0];
  EXPECT_NE(made, original);
  EXPECT_NE(made->vertices, original->vertices);
  EXPECT_EQ(made->vertices[3].position.x, 3.0f);
  EXPECT_EQ(made->indices[5], 3);
  EXPECT_EQ(made->centre.x, 0.5f);
  EXPECT_EQ(made->material.diffuse, 0x00FF00FFu);
  // The weight heads are shared by address, unlike the vertices, which the clone holds in an array
  // of its own.
  EXPECT_EQ(made->boneWeights, weightHeads);
  EXPECT_EQ(made->vbo, nullptr);
  EXPECT_EQ(copy->materials, source.materials);
  EXPECT_EQ(copy->textures, source.textures);
  EXPECT_EQ(copy->boneNames, source.boneNames);
  EXPECT_EQ(copy->boneMatrices[1].m[12], 4.0f);

  // Clearing or deleting the clone leaves the source's records alone.
  copy->clear();
  EXPECT_TRUE(copy->materials.empty());
  EXPECT_TRUE(textures_.released.empty());
  EXPECT_EQ(source.materials[0]->diffuse, 0x80FF40FFu);
  // Writing through the source's material after the clone was cleared shows that the record is
  // still usable.
  source.materials[0]->diffuse = 0x00FF00FFu;
  std::unique_ptr<Model> second(source.clone());
  // Deletes a clone that was never cleared, so the destructor is held to the same ownership rule
  // as clear().
  second.reset();
  EXPECT_TRUE(textures_.released.empty());
  EXPECT_EQ(source.materials[0]->diffuse, 0x00FF00FFu);

  // The source releases its own.
  source.clear();
  // Two textures, two releases: each record is given back once. The size survives clear(), while
  // components and bone names go.
  EXPECT_EQ(textures_.released.size(), 2u);
  EXPECT_TRUE(source.components.empty());
  EXPECT_TRUE(source.boneNames.empty());
  EXPECT_EQ(source.size.y, 2.0f);
}

// After expansion vertex j belongs to index j alone. The indices 0, 1, 2, 0, 2, 3 turn four
// vertices into six with x = 0, 1, 2, 0, 2, 3, and the new indices simply count 0 to 5.
TEST_F(ModelTest, ExpandGivesEveryIndexItsOwnVertex) {
  Model model;
  std::vector<Vertex> vertices = row(4);
  std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
  MeshComponent* component = model.addComponent(vertices, indices, kPrimitiveTriangles);
  // Each head holds its own address, which makes the four values distinct and easy to recognise
  // after the copy.
  void* heads[4] = {&heads[0], &heads[1], &heads[2], &heads[3]};
  component->boneWeights = heads;
  EXPECT_EQ(model.expandIndexedVertices(), 0);
  ASSERT_EQ(component->vertexCount, 6);
  const float expectedX[6] = {0, 1, 2, 0, 2, 3};
  auto* const* expandedHeads = static_cast<void* const*>(component->boneWeights);
  ASSERT_NE(expandedHeads, heads);
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(component->indices[j], j);
    EXPECT_EQ(component->vertices[j].position.x, expectedX[j]);
    // The weight heads must follow their vertices: entry 3 came from index 0, so it has to equal
    // heads[0].
    EXPECT_EQ(expandedHeads[j], heads[static_cast<int>(expectedX[j])]);
  }
}

// Two components that can't be expanded, for different reasons. Both keep their vertices and
// indices as they were, and the call returns -1 and logs.
TEST_F(ModelTest, ExpandLeavesWhatItCannotAddressIndexed) {
  test::LogCapture log;
  Model model;
  std::vector<Vertex> vertices = row(3);
  // All 65537 indices name vertex 1, so addComponent accepts them. Expanding would need 65537
  // vertices, one more than 16-bit indices can name.
  std::vector<uint16_t> indices(65537, 1);
  model.addComponent(vertices, indices, kPrimitiveTriangles);
  vertices = row(3);
  indices = {0, 1, 2};
  MeshComponent* scribbled = model.addComponent(vertices, indices, kPrimitiveTriangles);
  scribbled->indices[2] = 9;  // as a script may write through the indices pointer
  EXPECT_EQ(model.expandIndexedVertices(), -1);
  EXPECT_EQ(model.components[0]->vertexCount, 3);
  EXPECT_EQ(model.components[0]->indexCount, 65537);
  EXPECT_EQ(scribbled->vertexCount, 3);
  EXPECT_NE(log.text().find("Model::expandIndexedVertices"), std::string::npos) << log.text();
}

// clearVertex zeroes position and normal but leaves the diffuse colour, whereas copyVertex takes
// the colour along with the rest. No Model is made here, so the fixture isn't needed.
TEST(VertexHelpers, ClearKeepsTheColour) {
  Vertex v = at(3.0f, 4.0f);
  v.normal = {0.0f, 0.0f, 1.0f};
  v.diffuse = 0x80FF40FFu;
  Vertex copy{};
  copyVertex(copy, v);
  EXPECT_EQ(copy.position.y, 4.0f);
  EXPECT_EQ(copy.diffuse, 0x80FF40FFu);
  clearVertex(v);
  EXPECT_EQ(v.position.x, 0.0f);
  EXPECT_EQ(v.normal.z, 0.0f);
  EXPECT_EQ(v.diffuse, 0x80FF40FFu);
}

}  // namespace
}  // namespace quarix
