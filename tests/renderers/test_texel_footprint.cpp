// How large a batch's texels come out on the screen: a batch may name the
// plain linear filter only when no triangle of it shrinks its texels, so
// every way a quad can come out smaller than its picture must be seen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/values/matrix_ops.h"
#include "renderers/null/quad_batch.h"
#include "renderers/null/texel_footprint.h"
#include "scene3d/mesh_components.h"
#include "scene3d/records/mesh_component.h"

namespace quarix {
namespace {

// A 16 × 16 quad showing the whole of a texture.
MeshComponent* pictureQuad() {
  MeshComponent* c = createMeshComponent(kPrimitiveTriangles, 4, 6);
  const float corners[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
  for (int i = 0; i < 4; ++i) {
    c->vertices[i].position = {corners[i][0], corners[i][1], 0.0f};
    c->vertices[i].texcoord0 = {corners[i][0] / 16.0f, corners[i][1] / 16.0f};
    c->vertices[i].diffuse = 0xFFFFFFFFu;
  }
  const uint16_t order[6] = {0, 1, 3, 0, 3, 2};
  for (int i = 0; i < 6; ++i) c->indices[i] = order[i];
  return c;
}

// The 2-D projection of a `width` × `height` viewport: units are pixels.
Mat4 pixelProjection(float width, float height) {
  Mat4 m{};
  mat4::setIdentity(m);
  m.m[0] = 2.0f / width;
  m.m[5] = -2.0f / height;
  m.m[12] = -1.0f;
  m.m[13] = 1.0f;
  m.identity = false;
  return m;
}

Mat4 placed(float scaleX, float scaleY, float degrees, float skew = 0.0f) {
  const float r = degrees * 3.14159265f / 180.0f;
  Mat4 m{};
  mat4::setIdentity(m);
  m.m[0] = std::cos(r) * scaleX;
  m.m[1] = std::sin(r) * scaleX;
  m.m[4] = -std::sin(r) * scaleY + skew;
  m.m[5] = std::cos(r) * scaleY;
  m.m[12] = 100.0f;
  m.m[13] = 50.0f;
  m.identity = false;
  return m;
}

struct Case {
  const char* what;
  Mat4 world;
  float viewport;  // pixels across, the projection's units staying 800 across
  float texture;   // texels across the whole texture, which the quad shows
  bool shrinks;
};

TEST(TexelFootprint, EveryWayAQuadComesOutSmallerThanItsTexels) {
  const Case cases[] = {
      {"one to one", placed(1, 1, 0), 800, 16, false},
      {"magnified twice", placed(2, 2, 0), 800, 16, false},
      {"rotated at full size", placed(1, 1, 37), 800, 16, false},
      {"upside down and mirrored", placed(-1, -1, 0), 800, 16, false},
      {"half as wide", placed(0.5f, 1, 0), 800, 16, true},
      {"half as high", placed(1, 0.5f, 0), 800, 16, true},
      {"a hair smaller", placed(0.99f, 0.99f, 0), 800, 16, true},
      {"rotated and shrunk", placed(0.9f, 1, 45), 800, 16, true},
      {"sheared", placed(1, 1, 0, 1.0f), 800, 16, true},
      {"a viewport half the projection's size", placed(1, 1, 0), 400, 16, true},
      {"a viewport twice the projection's size", placed(1, 1, 0), 1600, 16, false},
      {"a texture larger than the quad", placed(1, 1, 0), 800, 32, true},
  };
  MeshComponent* quad = pictureQuad();
  for (const Case& c : cases) {
    QuadBatch batch;
    batch.append(*quad, c.world, nullptr);
    // The viewport's pixels against a projection that spans 800 × 600 units.
    const float rows = c.viewport * 600.0f / 800.0f;
    EXPECT_EQ(batchShrinksTexels(batch, pixelProjection(800, 600), c.viewport, rows, c.texture, c.texture), c.shrinks)
        << c.what;
  }
  destroyMeshComponent(quad);
}

TEST(TexelFootprint, OneShrunkQuadAnywhereInTheBatchCounts) {
  MeshComponent* quad = pictureQuad();
  QuadBatch batch;
  for (int i = 0; i < 50; ++i) batch.append(*quad, placed(1, 1, 0), nullptr);
  batch.append(*quad, placed(0.5f, 0.5f, 0), nullptr);
  batch.append(*quad, placed(1, 1, 0), nullptr);
  EXPECT_TRUE(batchShrinksTexels(batch, pixelProjection(800, 600), 800, 600, 16, 16));
  destroyMeshComponent(quad);
}

TEST(TexelFootprint, WhatCannotBeToldCountsAsShrinking) {
  MeshComponent* quad = pictureQuad();
  QuadBatch batch;
  batch.append(*quad, placed(1, 1, 0), nullptr);
  Mat4 perspective = pixelProjection(800, 600);
  perspective.m[11] = -1.0f;  // w depends on depth
  EXPECT_TRUE(batchShrinksTexels(batch, perspective, 800, 600, 16, 16));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(batchShrinksTexels(batch, pixelProjection(800, 600), 800, 600, nan, 16));
  EXPECT_TRUE(batchShrinksTexels(batch, pixelProjection(800, 600), 800, 600, 16, std::numeric_limits<float>::infinity()));

  // A quad squashed to a line makes no fragments: only the other one counts.
  QuadBatch flat;
  flat.append(*quad, placed(1, 0, 0), nullptr);
  flat.append(*quad, placed(1, 1, 0), nullptr);
  EXPECT_FALSE(batchShrinksTexels(flat, pixelProjection(800, 600), 800, 600, 16, 16));
  destroyMeshComponent(quad);
}

}  // namespace
}  // namespace quarix
