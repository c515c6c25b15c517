// The quads the picture classes draw: positions, texture corners, the
// reflection's fade, the covering crop and the nine-slice grid.
#include <gtest/gtest.h>

#include <vector>

#include "pictures/picture_geometry.h"
#include "scene3d/mesh_components.h"

namespace quarix {
namespace {

// Builds each kind of picture mesh with small round sizes and compares the vertices, texture
// corners and indices with values worked out by hand. The struct here owns one mesh for the length
// of a test, sized by the vertex and index counts it is given, and the build functions write into
// that mesh. The crop needs no mesh, as it only turns one set of texture corners into another.
// Throughout, y grows downwards while v grows upwards, so the picture's bottom edge has the larger
// y and the smaller v.
struct Component {
  Component(int32_t vertices, int32_t indices) : made(createMeshComponent(kPrimitiveTriangles, vertices, indices)) {}
  ~Component() { destroyMeshComponent(made); }
  // Two owners of one mesh would both destroy it, so copying is ruled out.
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  MeshComponent* made;
};

// A part of a texture with four different bounds, so that a swapped or mirrored corner changes a
// checked value.
const PictureUv kSlotUv{0.25f, 0.5f, 0.75f, 1.0f};

TEST(PictureQuad, PutsTheBottomLeftCornerAtTheBottom) {
  Component quad(kQuadVertices, kQuadIndices);
  buildPictureQuad(*quad.made, {200.0f, 100.0f}, kSlotUv);
  struct Expected {
    float x, y, u, v;
  };
  // The order is bottom left, top left, top right, bottom right. The bottom, y = 100, takes v0 =
  // 0.5 and the top, y = 0, takes v1 = 1.
  const Expected expected[] = {{0, 100, 0.25f, 0.5f}, {0, 0, 0.25f, 1.0f}, {200, 0, 0.75f, 1.0f}, {200, 100, 0.75f, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    const Vertex& vertex = quad.made->vertices[i];
    EXPECT_FLOAT_EQ(vertex.position.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(vertex.position.y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(vertex.texcoord0.x, expected[i].u) << i;
    EXPECT_FLOAT_EQ(vertex.texcoord0.y, expected[i].v) << i;
    EXPECT_EQ(vertex.diffuse, 0xFFFFFFFFu) << "a new component's white";
  }
  const std::vector<uint16_t> indices(quad.made->indices, quad.made->indices + kQuadIndices);
  EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));
}

// Rotates the colour right by one byte, so the low alpha byte becomes the highest: 0xFFFFFF10
// gives 0x10FFFFFF.
uint32_t swapped(uint32_t colour) { return (colour << 24) | (colour >> 8); }

TEST(ReflectedPicture, FadesFromMaxAlphaToMinAlphaBelowTheGap) {
  Component reflected(kReflectedVertices, kReflectedIndices);
  // The values are the gap, the lowest alpha, the highest alpha and the reflection's share of the
  // height: it starts at 40 + 5 = 45 and ends at 45 + 40 x 0.5 = 65.
  buildReflectedPicture(*reflected.made, {50.0f, 40.0f}, kSlotUv, {5, 0x10, 0xC0, 0.5f}, nullptr);
  // Vertices 0 to 3 are the picture and 4 to 7 its reflection, with 5 and 6 on the near edge and 4
  // and 7 on the far one. The pointer is read again after the second build, which therefore has to
  // refill the same array.
  const Vertex* v = reflected.made->vertices;
  EXPECT_FLOAT_EQ(v[5].position.y, 45.0f) << "gap below the picture";
  EXPECT_FLOAT_EQ(v[4].position.y, 65.0f) << "half the height";
  EXPECT_FLOAT_EQ(v[5].texcoord0.y, 0.5f) << "mirrored: the picture's bottom at the top";
  // The far edge reaches v1 even at half height, so the whole picture is squeezed into the
  // reflection rather than cut off.
  EXPECT_FLOAT_EQ(v[4].texcoord0.y, 1.0f);
  EXPECT_EQ(v[5].diffuse, 0xFFFFFFC0u);
  EXPECT_EQ(v[6].diffuse, 0xFFFFFFC0u);
  EXPECT_EQ(v[4].diffuse, 0xFFFFFF10u);
  EXPECT_EQ(v[7].diffuse, 0xFFFFFF10u);
  const std::vector<uint16_t> indices(reflected.made->indices, reflected.made->indices + kReflectedIndices);
  EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));

  // Alphas above a byte keep only their low eight bits: 0x1FF becomes 0xFF.
  buildReflectedPicture(*reflected.made, {50.0f, 40.0f}, kSlotUv, {0, 0x1FF, 0x1FF, 1.0f}, &swapped);
  EXPECT_EQ(v[4].diffuse, swapped(0xFFFFFFFFu)) << "the low byte, in the renderer's order";
}

TEST(CoverCrop, KeepsTheChosenEdge) {
  const PictureUv whole{0.0f, 0.0f, 1.0f, 1.0f};
  struct Case {
    Vec2 size;
    int32_t align, valign;
    PictureUv expected;
  };
  // The picture is scaled until it covers the object, and the overflow is cut off. At 200 x 100
  // the square grows to 200 x 200, so 100 / 200 of the v range remains; keeping the top leaves 0.5
  // to 1, because v1 is the top. An alignment of 0 acts as centred, and equal proportions cut
  // nothing.
  const Case cases[] = {
      // 200 x 100 over a square picture: half of the v range shows.
      {{200, 100}, kAlignCentre, kValignTop, {0.0f, 0.5f, 1.0f, 1.0f}},
      {{200, 100}, kAlignCentre, kValignBottom, {0.0f, 0.0f, 1.0f, 0.5f}},
      {{200, 100}, kAlignCentre, kValignCentre, {0.0f, 0.25f, 1.0f, 0.75f}},
      {{200, 100}, kAlignCentre, 0, {0.0f, 0.25f, 1.0f, 0.75f}},
      {{50, 100}, kAlignLeft, kValignTop, {0.0f, 0.0f, 0.5f, 1.0f}},
      {{50, 100}, kAlignRight, kValignTop, {0.5f, 0.0f, 1.0f, 1.0f}},
      {{50, 100}, kAlignCentre, kValignTop, {0.25f, 0.0f, 0.75f, 1.0f}},
      {{100, 100}, kAlignLeft, kValignTop, {0.0f, 0.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const PictureUv got = cropToCover(c.size, {100.0f, 100.0f}, whole, c.align, c.valign);
    EXPECT_FLOAT_EQ(got.u0, c.expected.u0) << c.size.x << "x" << c.size.y << " " << c.align << "/" << c.valign;
    EXPECT_FLOAT_EQ(got.v0, c.expected.v0) << c.size.x << "x" << c.size.y << " " << c.align << "/" << c.valign;
    EXPECT_FLOAT_EQ(got.u1, c.expected.u1) << c.size.x << "x" << c.size.y << " " << c.align << "/" << c.valign;
    EXPECT_FLOAT_EQ(got.v1, c.expected.v1) << c.size.x << "x" << c.size.y << " " << c.align << "/" << c.valign;
  }
  // A width of 0 has no proportions to fit, so the texture corners come back as they were passed.
  const PictureUv unchanged = cropToCover({0.0f, 10.0f}, {100.0f, 100.0f}, kSlotUv, kAlignLeft, kValignTop);
  EXPECT_FLOAT_EQ(unchanged.u1, kSlotUv.u1) << "an empty object is not divided by";
}

TEST(Slicer, KeepsCornersAndStretchesTheMiddle) {
  Component grid(kSlicerVertices, kSlicerIndices);
  // The slices are left 10, right 10, top 5 and bottom 15, in units of the object and in pixels of
  // the 40 x 40 picture alike.
  const SlicerContents contents =
      buildSlicer(*grid.made, {100.0f, 60.0f}, {40.0f, 40.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {10, 10, 5, 15});
  const Vertex* v = grid.made->vertices;
  const float columns[4] = {0, 10, 90, 100};
  // Rows run from the bottom up: 60, then 60 - 15 = 45, then the top slice at 5, then 0. The
  // matching v values are 15 / 40 and (40 - 5) / 40.
  const float rows[4] = {60, 45, 5, 0};
  const float us[4] = {0, 0.25f, 0.75f, 1};
  const float vs[4] = {0, 15.0f / 40, 35.0f / 40, 1};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const Vertex& vertex = v[row * 4 + column];
      EXPECT_FLOAT_EQ(vertex.position.x, columns[column]) << row << "," << column;
      EXPECT_FLOAT_EQ(vertex.position.y, rows[row]) << row << "," << column;
      EXPECT_FLOAT_EQ(vertex.texcoord0.x, us[column]) << row << "," << column;
      EXPECT_FLOAT_EQ(vertex.texcoord0.y, vs[row]) << row << "," << column;
    }
  }
  EXPECT_EQ(grid.made->indices[0], 0);
  EXPECT_EQ(grid.made->indices[1], 1);
  EXPECT_EQ(grid.made->indices[2], 4);
  EXPECT_EQ(grid.made->indices[5], 4);
  // The nine cells take six indices each, so 53 is the last one; the last cell starts at vertex k
  // = 10, giving 14.
  EXPECT_EQ(grid.made->indices[53], 14) << "the last cell's second triangle ends at k + 4";
  EXPECT_FLOAT_EQ(contents.position.x, 10.0f);
  EXPECT_FLOAT_EQ(contents.position.y, 45.0f);
  EXPECT_FLOAT_EQ(contents.size.x, 80.0f);
  // The contents start at the lower inner row, y = 45, and reach up to y = 5, so the height is 5 -
  // 45 = -40.
  EXPECT_FLOAT_EQ(contents.size.y, -40.0f) << "upwards from the lower-left corner";
}

TEST(Slicer, CollapsesTheMiddleWhenTheSlicesDoNotFit) {
  Component grid(kSlicerVertices, kSlicerIndices);
  const SlicerContents contents =
      buildSlicer(*grid.made, {10.0f, 10.0f}, {32.0f, 32.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {8, 8, 8, 8});
  EXPECT_FLOAT_EQ(grid.made->vertices[1].position.x, 5.0f);
  EXPECT_FLOAT_EQ(grid.made->vertices[2].position.x, 5.0f);
  EXPECT_FLOAT_EQ(grid.made->vertices[4].position.y, 5.0f);
  EXPECT_FLOAT_EQ(grid.made->vertices[8].position.y, 5.0f);
  EXPECT_FLOAT_EQ(contents.size.x, 0.0f);
  EXPECT_FLOAT_EQ(contents.size.y, 0.0f);
}

}  // namespace
}  // namespace quarix
