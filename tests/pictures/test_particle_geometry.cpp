// The quads of a particle effect: the whole-degree table entry of any angle,
// a released particle's turned quad on whole units with its tint and alpha,
// and the invisible quad of one not yet released.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pictures/particle_geometry.h"
#include "scene3d/mesh_components.h"

namespace quarix {
namespace {

// Follows a particle's angle to its drawn quad: the angle becomes an index from 0 to 359, the sine
// and cosine at that index turn four corners, and the result is written into a mesh. A small owner
// struct creates the mesh and destroys it when it goes out of scope, so the vertices may only be
// read while that struct lives. Expected corners are whole units and texture coordinates are exact
// binary fractions, which is why the shared quad check compares floats with plain equality.
constexpr double kRadiansPerDegree = 1.0 / 57.306590257879655;  // the effect's own 3.141 / 180

// The angle that truncates to `degrees` whole degrees.
float angleOf(double degrees) {
  // The extra half degree, away from zero, puts the angle midway between two whole degrees, so
  // float rounding cannot tip it to a neighbour: 90 becomes 90.5, and -5 becomes -5.5, which
  // truncates back to -5 and wraps to 355.
  return static_cast<float>((degrees + (degrees < 0 ? -0.5 : 0.5)) * kRadiansPerDegree);
}

TEST(ParticleDegreeIndex, EveryAngleSelectsAnEntry) {
  struct Case {
    const char* name;
    float radians;
    // A value of -1 means that only the range 0 to 359 is checked, not the exact entry.
    int32_t index;
  };
  const Case cases[] = {
      {"0", 0.0f, 0},
      {"one radian: 57 degrees by 180 / 3.141", 1.0f, 57},
      {"359 degrees", angleOf(359), 359},
      {"a whole turn", angleOf(360), 0},
      {"-5 degrees", angleOf(-5), 355},
      {"-90 degrees", angleOf(-90), 270},
      {"-360 degrees", angleOf(-360), 0},
      {"ten turns and 90 degrees", angleOf(3690), 90},
      {"minus ten turns and 90 degrees", angleOf(-3690), 270},
      {"a very large angle", 1.0e30f, -1},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
      {"infinite", std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t index = particleDegreeIndex(c.radians);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 360);
    if (c.index >= 0) {
      EXPECT_EQ(index, c.index);
    }
  }
}

TEST(ParticleAngleTables, HoldTheSineAndCosineOfEachWholeDegree) {
  const ParticleAngleTables& tables = particleAngleTables();
  EXPECT_FLOAT_EQ(tables.sine[90], 1.0f);
  // Near zero an absolute tolerance is needed: EXPECT_FLOAT_EQ allows 4 ULPs, far less there than
  // the rounding left in a computed cosine.
  EXPECT_NEAR(tables.cosine[90], 0.0f, 1e-7);
  EXPECT_FLOAT_EQ(tables.sine[30], 0.5f);
  EXPECT_FLOAT_EQ(tables.cosine[180], -1.0f);
  EXPECT_FLOAT_EQ(tables.sine[270], -1.0f);
}

struct Component {
  explicit Component(int32_t particles)
      : made(createMeshComponent(kPrimitiveTriangles, particles * kParticleVertices, particles * kParticleIndices)) {}
  ~Component() { destroyMeshComponent(made); }
  // The destructor destroys the mesh, so a copy would destroy it a second time.
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  MeshComponent* made;
};

const PictureUv kSlotUv{0.25f, 0.5f, 0.75f, 1.0f};

Particle released(float x, float y, float angle, uint32_t tint, int32_t alpha) {
  Particle p{};
  p.x = p.baseX = x;
  p.y = p.baseY = y;
  p.angle = angle;
  p.tint = tint;
  p.alpha = alpha;
  p.released = true;
  return p;
}

struct Expected {
  float x, y, u, v;
};

// Takes a pointer to the quad's first vertex, so a later quad is checked by passing vertices + 4;
// the array reference makes the compiler insist on exactly four corners.
void expectQuad(const Vertex* v, const Expected (&expected)[4], uint32_t colour) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].position.x, expected[i].x);
    EXPECT_EQ(v[i].position.y, expected[i].y);
    EXPECT_EQ(v[i].position.z, 0.0f);
    EXPECT_EQ(v[i].texcoord0.x, expected[i].u);
    EXPECT_EQ(v[i].texcoord0.y, expected[i].v);
    EXPECT_EQ(v[i].diffuse, colour);
  }
}

TEST(ParticleQuads, AReleasedParticleLandsOnWholeUnits) {
  Component quads(1);
  // The tint's low byte 0x44 must give way to the alpha 0x80, hence 0x11223380 below. The
  // fractions test truncation: 100.7 - 10 = 90.7 lands on 90, and 50.2 + 5 = 55.2 on 55.
  const std::vector<Particle> particles{released(100.7f, 50.2f, 0.0f, 0x11223344u, 0x80)};
  buildParticleQuads(*quads.made, particles, {21.0f, 10.0f}, kSlotUv, nullptr);
  // Half sizes 10 and 5 (truncated), then each corner truncated after the move.
  expectQuad(quads.made->vertices,
             {{90, 45, 0.25f, 1.0f}, {90, 55, 0.25f, 0.5f}, {110, 55, 0.75f, 0.5f}, {110, 45, 0.75f, 1.0f}},
             0x11223380u);
  const std::vector<uint16_t> indices(quads.made->indices, quads.made->indices + kParticleIndices);
  EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));
}

TEST(ParticleQuads, TurnedByTheTableEntryOfTheirAngle) {
  // A quarter turn one way and, ten turns on, the other: (x, y) becomes
  // (x c + y s, y c - x s).
  struct Case {
    const char* name;
    float angle;
    Expected corners[4];
  };
  const Case cases[] = {
      {"-90 degrees", angleOf(-90), {{5, -10, 0.25f, 1.0f}, {-5, -10, 0.25f, 0.5f}, {-5, 10, 0.75f, 0.5f},
                                     {5, 10, 0.75f, 1.0f}}},
      {"ten turns and 90 degrees", angleOf(3690), {{-5, 10, 0.25f, 1.0f}, {5, 10, 0.25f, 0.5f},
                                                   {5, -10, 0.75f, 0.5f}, {-5, -10, 0.75f, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Component quads(1);
    // At the origin the corners are the turned offsets themselves. For -90 degrees s = -1 and c =
    // 0, so the first corner (-10, -5) becomes (5, -10).
    const std::vector<Particle> particles{released(0.0f, 0.0f, c.angle, 0xFFFFFFFFu, 255)};
    buildParticleQuads(*quads.made, particles, {20.0f, 10.0f}, kSlotUv, nullptr);
    expectQuad(quads.made->vertices, c.corners, 0xFFFFFFFFu);
  }
}

// Rotates the colour right by one byte, moving alpha from the lowest byte to the highest:
// 0xFF0000C8 becomes 0xC8FF0000.
uint32_t swapped(uint32_t colour) { return (colour << 24) | (colour >> 8); }

TEST(ParticleQuads, ParticlesNotYetReleasedAreInvisible) {
  Component quads(2);
  Particle waiting{};
  // A visible tint and full alpha, both of which must be ignored because `released` is still
  // false.
  waiting.tint = 0x12345678u;
  waiting.alpha = 255;
  const std::vector<Particle> particles{released(30, 40, 0, 0xFF0000FFu, 200), waiting};
  buildParticleQuads(*quads.made, particles, {8, 8}, kSlotUv, &swapped);
  EXPECT_EQ(quads.made->vertices[0].diffuse, swapped(0xFF0000C8u)) << "in the renderer's byte order";
  // The second particle's quad is still written, as a unit square at the origin in white with
  // alpha 0, so the vertex layout does not depend on how many particles are released.
  expectQuad(quads.made->vertices + 4,
             {{0, 0, 0.25f, 1.0f}, {0, 1, 0.25f, 0.5f}, {1, 1, 0.75f, 0.5f}, {1, 0, 0.75f, 1.0f}},
             swapped(0xFFFFFF00u));
  // The second quad repeats the pattern 0 2 1, 0 3 2 with 4 added, as its vertices start at 4.
  const std::vector<uint16_t> second(quads.made->indices + 6, quads.made->indices + 12);
  EXPECT_EQ(second, (std::vector<uint16_t>{4, 6, 5, 4, 7, 6}));
}

}  // namespace
}  // namespace quarix
