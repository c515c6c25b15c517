// What the immediate-mode builder makes of fixed vertex runs: indices per
// primitive mode, batches per material and class, and the 16-bit limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "objects/test_log_capture.h"
#include "scene3d/model_builder.h"

namespace quarix {
namespace {

using Indices = std::vector<uint16_t>;

// Copies the raw array into a vector, so that a whole index list can be compared, and printed on
// failure, in one expectation.
Indices indicesOf(const MeshComponent& component) {
  return Indices(component.indices, component.indices + component.indexCount);
}

// Vertex i sits at x = i, so a corner's position tells which vertex it was.
void feed(ModelBuilder& builder, int count, float firstX = 0.0f) {
  // firstX moves a run away from earlier ones, so vertices of different feeds can't be confused.
  // The positions stay well below 2^24, up to which a float holds every whole number.
  for (int i = 0; i < count; ++i) builder.vertex({firstX + static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f});
}

// Every index of every component refers to one of its vertices, and no
// component holds more vertices than a batch may.
void expectIndicesInRange(const Model& model) {
  for (const MeshComponent* component : model.components) {
    EXPECT_LE(component->vertexCount, static_cast<int32_t>(kBatchVertexLimit));
    for (int32_t j = 0; j < component->indexCount; ++j) {
      // ASSERT leaves this helper at the first bad index, so a broken batch of 65535 indices
      // doesn't print thousands of failures. The calling test still goes on.
      ASSERT_LT(component->indices[j], component->vertexCount) << "index " << j;
    }
  }
}

// One row of the table: the mode and number of vertices fed, and the primitive class and indices
// that must come out.
struct ModeCase {
  const char* name;
  int32_t mode;
  int vertices;
  int32_t primitiveClass;
  Indices indices;  // after closePrimitive
};

TEST(ModelBuilderModes, IndicesOfEachMode) {
  // The expected lists spell out how each mode is cut up. A quad 0 to 3 becomes 0, 1, 2 and 0, 2,
  // 3. A quad strip takes vertices in pairs: 0, 1 and 2, 3 give 0, 1, 2 and 1, 3, 2, then 2, 3 and
  // 4, 5 give 2, 3, 4 and 3, 5, 4. A fan and a polygon both turn around vertex 0. A loop adds a
  // segment from its last vertex to its first, which for a single vertex is 0, 0.
  const ModeCase cases[] = {
      {"points", kBuildPoints, 3, kPrimitivePoints, {0, 1, 2}},
      {"lines, the odd vertex dropped", kBuildLines, 5, kPrimitiveLines, {0, 1, 2, 3}},
      {"line strip", kBuildLineStrip, 4, kPrimitiveLines, {0, 1, 1, 2, 2, 3}},
      {"line loop of three", kBuildLineLoop, 3, kPrimitiveLines, {0, 1, 1, 2, 2, 0}},
      {"line loop of one", kBuildLineLoop, 1, kPrimitiveLines, {0, 0}},
      {"triangles, the partial one dropped", kBuildTriangles, 7, kPrimitiveTriangles, {0, 1, 2, 3, 4, 5}},
      {"two vertices of a triangle", kBuildTriangles, 2, kPrimitiveTriangles, {}},
      {"triangle strip keeps its winding", kBuildTriangleStrip, 4, kPrimitiveTriangles, {0, 1, 2, 1, 2, 3}},
      {"triangle fan", kBuildTriangleFan, 5, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"quads", kBuildQuads, 8, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
      {"quad strip", kBuildQuadStrip, 6, kPrimitiveTriangles, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},
      {"polygon of five", kBuildPolygon, 5, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"polygon of two", kBuildPolygon, 2, kPrimitiveTriangles, {}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    builder.mode = c.mode;
    feed(builder, c.vertices);
    // Ends the primitive before the commit, because the expected indices include what closing
    // adds, such as the last segment of a line loop.
    builder.closePrimitive();
    builder.commit();
    ASSERT_EQ(builder.components.size(), 1u);
    const MeshComponent& component = *builder.components[0];
    EXPECT_EQ(component.primitiveType, c.primitiveClass);
    // Incomplete primitives lose their indices but not their vertices: five vertices of separate
    // lines leave four indices and still a vertexCount of 5.
    EXPECT_EQ(component.vertexCount, c.vertices);
    EXPECT_EQ(indicesOf(component), c.indices);
  }
}

// Checks the defaults a caller may rely on, then which vertex fields come from where.
// materialChanged starts out true, so the diffuse set on currentMaterial below reaches the first
// component without raising the flag by hand.
TEST(ModelBuilderModes, InitialStateAndCopiedVertexFields) {
  ModelBuilder builder;
  EXPECT_EQ(builder.mode, kBuildTriangles);
  EXPECT_TRUE(builder.materialChanged);
  EXPECT_EQ(builder.snap, 0);
  EXPECT_EQ(builder.currentVertex.diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(builder.currentMaterial.diffuse, 0xCCCCCCFFu);
  EXPECT_TRUE(builder.components.empty());

  // currentVertex is the template for the vertices that follow: colour and normal come from it,
  // while position and texture coordinates come from the arguments of vertex().
  builder.currentVertex.diffuse = 0x80FF40FFu;
  builder.currentVertex.normal = {0.0f, 0.0f, 1.0f};
  builder.currentMaterial.diffuse = 0x00FF00FFu;
  builder.vertex({1.0f, 2.0f, 3.0f}, {0.25f, 0.75f});
  builder.commit();
  ASSERT_EQ(builder.components.size(), 1u);
  const MeshComponent& component = *builder.components[0];
  ASSERT_EQ(component.vertexCount, 1);
  EXPECT_EQ(component.vertices[0].diffuse, 0x80FF40FFu);
  EXPECT_EQ(component.vertices[0].normal.z, 1.0f);
  EXPECT_EQ(component.vertices[0].position.y, 2.0f);
  EXPECT_EQ(component.vertices[0].texcoord0.y, 0.75f);
  EXPECT_EQ(component.material.diffuse, 0x00FF00FFu);
}

TEST(ModelBuilderModes, Snapping) {
  struct {
    int32_t snap;
    Vec3 given, expected;
  } const cases[] = {
      {0, {3.2f, 4.7f, 0.0f}, {3.2f, 4.7f, 0.0f}},
      {1, {3.2f, 4.7f, -0.5f}, {3.0f, 5.0f, 0.0f}},
      {2, {3.2f, 4.7f, 0.0f}, {3.5f, 5.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snap);
    ModelBuilder builder;
    builder.snap = c.snap;
    builder.vertex(c.given, {0.0f, 0.0f});
    builder.commit();
    const Vec3& p = builder.components[0]->vertices[0].position;
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.z, c.expected.z);
  }
}

// The polygon isn't closed before the material changes, yet its four vertices must come out as two
// complete triangles. The three vertices after the change form a polygon of their own, numbered
// from 0 in the second component, and don't turn around the old first corner.
TEST(ModelBuilderBatches, MaterialChangeClosesThePolygon) {
  ModelBuilder builder;
  builder.mode = kBuildPolygon;
  feed(builder, 4);
  builder.currentMaterial.diffuse = 0x00FF00FFu;
  // Assigning to the public currentMaterial can't notify the builder, so the caller raises this
  // flag itself.
  builder.materialChanged = true;
  feed(builder, 3, 10.0f);
  builder.closePrimitive();
  builder.commit();
  ASSERT_EQ(builder.components.size(), 2u);
  EXPECT_EQ(indicesOf(*builder.components[0]), (Indices{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(builder.components[1]->material.diffuse, 0x00FF00FFu);
  EXPECT_EQ(indicesOf(*builder.components[1]), (Indices{0, 1, 2}));
  EXPECT_EQ(builder.components[1]->vertices[0].position.x, 10.0f);
}

// Going back to an earlier material continues its batch instead of opening a third. The run at x =
// 20 therefore lands in component 0 as vertices 3 to 5, behind the first run, although the other
// material was fed in between.
TEST(ModelBuilderBatches, EqualMaterialsShareABatch) {
  ModelBuilder builder;
  const uint32_t first = builder.currentMaterial.diffuse;
  feed(builder, 3);
  builder.currentMaterial.diffuse = 0x00FF00FFu;
  builder.materialChanged = true;
  feed(builder, 3, 10.0f);
  builder.currentMaterial.diffuse = first;
  builder.materialChanged = true;
  feed(builder, 3, 20.0f);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 2u);
  EXPECT_EQ(builder.components[0]->vertexCount, 6);
  EXPECT_EQ(indicesOf(*builder.components[0]), (Indices{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(builder.components[0]->vertices[3].position.x, 20.0f);
}

// Each case feeds a triangle, changes one field and feeds another triangle. One component means
// that the field is left out when materials are compared; two means that it tells batches apart.
TEST(ModelBuilderBatches, WhichFieldsSplitBatches) {
  struct {
    const char* name;
    // A plain function pointer is enough, as none of the lambdas captures anything.
    void (*change)(ModelBuilder&);
    size_t components;
  } const cases[] = {
      {"effect", [](ModelBuilder& b) { b.currentMaterial.effect = &b; }, 1},
      {"extent", [](ModelBuilder& b) { b.currentMaterial.texture[0].extent = {0.5f, 0.5f, 1.0f, 1.0f}; }, 1},
      {"defer_loading", [](ModelBuilder& b) { b.currentMaterial.texture[1].deferLoading = true; }, 1},
      {"object header", [](ModelBuilder& b) { b.currentMaterial.header.layer = &b; }, 1},
      {"slot scale", [](ModelBuilder& b) { b.currentMaterial.texture[2].scale.z = 2.0f; }, 2},
      {"slot texture", [](ModelBuilder& b) { b.currentMaterial.texture[0].texture = reinterpret_cast<Texture*>(&b); }, 2},
      {"wrap_r", [](ModelBuilder& b) { b.currentMaterial.texture[3].wrapR = true; }, 2},
      {"transparent_alpha_ref", [](ModelBuilder& b) { b.currentMaterial.transparentAlphaRef = 0.5f; }, 2},
      {"render_mode", [](ModelBuilder& b) { b.currentMaterial.renderMode = kRenderModeWireframe; }, 2},
      {"additive_color", [](ModelBuilder& b) { b.currentMaterial.additiveColor = true; }, 2},
      {"smoothing group", [](ModelBuilder& b) { b.setSmoothingGroup(3); }, 2},
      {"the same smoothing group", [](ModelBuilder& b) { b.setSmoothingGroup(0); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    feed(builder, 3);
    c.change(builder);
    // Raised for every case, so the builder has to choose a batch again each time. A result of 1
    // then shows that the materials compared equal, and not that the change went unnoticed.
    builder.materialChanged = true;
    feed(builder, 3);
    builder.commit();
    EXPECT_EQ(builder.components.size(), c.components);
  }
  ModelBuilder builder;
  // Lowered by hand because a new builder starts with it raised. setSmoothingGroup(0) repeats the
  // initial group and must leave the flag down; moving to group 2 must raise it.
  builder.materialChanged = false;
  builder.vertex({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f});
  builder.setSmoothingGroup(0);
  EXPECT_FALSE(builder.materialChanged);
  builder.setSmoothingGroup(2);
  EXPECT_TRUE(builder.materialChanged);
}

// The material is the same throughout, but triangles and lines can't share a component, since a
// component has one primitiveType. The second run of triangles returns to the first batch and gets
// the indices 3, 4, 5.
TEST(ModelBuilderBatches, ClassesKeepBatchesApart) {
  ModelBuilder builder;
  feed(builder, 3);
  builder.closePrimitive();
  builder.mode = kBuildLineStrip;
  // Raised with each mode change although the material stays the same, since the class of the
  // primitives changes with the mode.
  builder.materialChanged = true;
  feed(builder, 3);
  builder.closePrimitive();
  builder.mode = kBuildTriangles;
  builder.materialChanged = true;
  feed(builder, 3);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 2u);
  EXPECT_EQ(builder.components[0]->primitiveType, kPrimitiveTriangles);
  EXPECT_EQ(indicesOf(*builder.components[0]), (Indices{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(builder.components[1]->primitiveType, kPrimitiveLines);
  EXPECT_EQ(indicesOf(*builder.components[1]), (Indices{0, 1, 1, 2}));
}

// Each commit hands over what was gathered so far and starts again from nothing. Every call adds a
// component, even the last one, which has no vertices to hand over.
TEST(ModelBuilderCommit, SecondCommitAddsEmptyComponentsAndDropsThePendingPrimitive) {
  ModelBuilder builder;
  builder.mode = kBuildTriangleStrip;
  feed(builder, 3);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 1u);
  EXPECT_EQ(indicesOf(*builder.components[0]), (Indices{0, 1, 2}));
  // The strip's last two vertices went with the first component: the next
  // vertices start afresh instead of naming them.
  test::LogCapture log;
  // If the strip went on from the earlier vertices, these two would complete two more triangles.
  // Starting afresh they make none, hence two vertices and no indices.
  feed(builder, 2, 10.0f);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 2u);
  EXPECT_EQ(builder.components[1]->vertexCount, 2);
  EXPECT_EQ(builder.components[1]->indexCount, 0);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 3u);
  EXPECT_EQ(builder.components[2]->vertexCount, 0);
  // addComponent logs its own name when it refuses an index past the vertices, so its absence
  // shows that no index named a vertex of the first component.
  EXPECT_EQ(log.text().find("addComponent"), std::string::npos) << log.text();
}

// The 16-bit limit: a batch takes at most 65535 vertices.
TEST(ModelBuilderLimit, SeparateTrianglesFillOneBatchExactly) {
  // 65535 is 3 * 21845, so separate triangles fill a batch to the last vertex with none cut in
  // two. The batch limit is one below the 65536 vertices that addComponent accepts.
  ModelBuilder builder;
  feed(builder, static_cast<int>(kBatchVertexLimit));
  builder.commit();
  ASSERT_EQ(builder.components.size(), 1u);
  EXPECT_EQ(builder.components[0]->vertexCount, 65535);
  EXPECT_EQ(builder.components[0]->indexCount, 65535);

  // One more triangle must open a second batch whose indices start at 0 again. Its first corner, x
  // = 65535, shows that no vertex was lost or repeated at the border.
  ModelBuilder more;
  feed(more, static_cast<int>(kBatchVertexLimit) + 3);
  more.commit();
  ASSERT_EQ(more.components.size(), 2u);
  EXPECT_EQ(more.components[0]->vertexCount, 65535);
  EXPECT_EQ(indicesOf(*more.components[1]), (Indices{0, 1, 2}));
  EXPECT_EQ(more.components[1]->vertices[0].position.x, 65535.0f);
  expectIndicesInRange(more);
}

// 65537 vertices make 65535 triangles. The first batch holds 65535 vertices and so 65533
// triangles. The other two need the last two vertices again, so the next batch begins with copies
// of x = 65533 and 65534, followed by the new 65535 and 65536: four vertices, two triangles.
TEST(ModelBuilderLimit, StripGoesOnInTheNextBatch) {
  ModelBuilder builder;
  builder.mode = kBuildTriangleStrip;
  feed(builder, static_cast<int>(kBatchVertexLimit) + 2);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 2u);
  EXPECT_EQ(builder.components[0]->indexCount, 3 * 65533);
  const MeshComponent& next = *builder.components[1];
  EXPECT_EQ(indicesOf(next), (Indices{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(next.vertices[0].position.x, 65533.0f);
  EXPECT_EQ(next.vertices[3].position.x, 65536.0f);
  expectIndicesInRange(builder);
}

// A batch that is already full is selected again by a material change; the
// vertices after it must go to a new batch, never under a wrapped index.
TEST(ModelBuilderLimit, FullBatchReselectedAfterMaterialChanges) {
  ModelBuilder builder;
  const uint32_t first = builder.currentMaterial.diffuse;
  feed(builder, static_cast<int>(kBatchVertexLimit));  // the first batch is full
  // Raises the flag even when the colour is unchanged, so that the first call selects the full
  // batch once more.
  const auto select = [&](uint32_t diffuse) {
    builder.currentMaterial.diffuse = diffuse;
    builder.materialChanged = true;
  };
  select(first);
  feed(builder, 1, 1e6f);  // a lone vertex, dropped by the next change
  select(0x00FF00FFu);
  feed(builder, 3, 2e6f);
  select(first);
  feed(builder, 3, 3e6f);
  builder.commit();
  expectIndicesInRange(builder);
  // Collects the x of each triangle's first corner. The full batch contributes 21845 different
  // values, 0, 3, 6 and so on, and the runs at 2e6 and 3e6 one each. The lone vertex at 1e6 never
  // becomes a triangle and so adds nothing.
  std::set<float> firstCorners;
  for (const MeshComponent* component : builder.components) {
    for (int32_t j = 0; j < component->indexCount; j += 3) {
      firstCorners.insert(component->vertices[component->indices[j]].position.x);
    }
  }
  EXPECT_EQ(firstCorners.size(), 21845u + 2u);
  EXPECT_EQ(firstCorners.count(3e6f), 1u);
  EXPECT_EQ(firstCorners.count(2e6f), 1u);
}

// The material changes at every vertex, so each of the two colours gets 70000 points, more than
// the 65535 a batch holds. Both must overflow into a further batch while being selected in turn.
// Finding 140000 different positions proves that no point was dropped or replaced by another.
TEST(ModelBuilderLimit, PointsOfAlternatingMaterials) {
  ModelBuilder builder;
  builder.mode = kBuildPoints;
  const int points = 140000;
  for (int i = 0; i < points; ++i) {
    builder.currentMaterial.diffuse = i % 2 == 0 ? 0x00FF00FFu : 0x80FF40FFu;
    builder.materialChanged = true;
    builder.vertex({static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f});
  }
  builder.commit();
  expectIndicesInRange(builder);
  std::set<float> drawn;
  for (const MeshComponent* component : builder.components) {
    for (int32_t j = 0; j < component->indexCount; ++j) {
      drawn.insert(component->vertices[component->indices[j]].position.x);
    }
  }
  EXPECT_EQ(drawn.size(), static_cast<size_t>(points));
}

// A polygon or line loop longer than a batch: each triangle and each
// segment once, the loop closed where it ends.
TEST(ModelBuilderLimit, LongPolygonAndLineLoop) {
  // 65545 vertices, ten more than one batch takes, so both shapes have to cross a batch border.
  const int count = static_cast<int>(kBatchVertexLimit) + 10;
  using Triangle = std::tuple<float, float, float>;
  ModelBuilder polygon;
  polygon.mode = kBuildPolygon;
  feed(polygon, count);
  polygon.closePrimitive();
  polygon.commit();
  expectIndicesInRange(polygon);
  // A multiset keeps duplicates, so a triangle emitted on both sides of the border would show in
  // the size and in its count.
  std::multiset<Triangle> triangles;
  for (const MeshComponent* component : polygon.components) {
    const Vertex* v = component->vertices;
    const uint16_t* i = component->indices;
    for (int32_t j = 0; j < component->indexCount; j += 3) {
      // Corners are read as positions because indices start again in each batch. The tuple keeps
      // their order, so a triangle with its corners turned round wouldn't match.
      triangles.insert({v[i[j]].position.x, v[i[j + 1]].position.x, v[i[j + 2]].position.x});
    }
  }
  ASSERT_EQ(triangles.size(), static_cast<size_t>(count - 2));
  // Triangle k is (0, k - 1, k). Past the border this holds only if the next batch receives copies
  // of both the first corner and the last vertex before the split.
  for (int k = 2; k < count; ++k) {
    ASSERT_EQ(triangles.count({0.0f, static_cast<float>(k - 1), static_cast<float>(k)}), 1u) << k;
  }

  using Segment = std::pair<float, float>;
  ModelBuilder loop;
  loop.mode = kBuildLineLoop;
  feed(loop, count);
  loop.closePrimitive();
  loop.commit();
  expectIndicesInRange(loop);
  std::multiset<Segment> segments;
  for (const MeshComponent* component : loop.components) {
    const Vertex* v = component->vertices;
    const uint16_t* i = component->indices;
    for (int32_t j = 0; j < component->indexCount; j += 2) segments.insert({v[i[j]].position.x, v[i[j + 1]].position.x});
  }
  // A loop has as many segments as vertices: 65544 between neighbours and one that closes it.
  ASSERT_EQ(segments.size(), static_cast<size_t>(count));
  for (int k = 0; k + 1 < count; ++k) {
    ASSERT_EQ(segments.count({static_cast<float>(k), static_cast<float>(k + 1)}), 1u) << k;
  }
  // The closing segment runs from x = 65544 back to 0, though vertex 0 was first stored in an
  // earlier batch than the end of the loop.
  EXPECT_EQ(segments.count({static_cast<float>(count - 1), 0.0f}), 1u);
}

}  // namespace
}  // namespace quarix
