/*
 * Turns particles into textured quads in a mesh component's vertex and index arrays. Each particle
 * keeps a fixed place of four vertices and six indices, whether it is visible or not, so the
 * component's size depends only on the particle count. Released particles are turned with table
 * values for whole degrees, then moved to their position. The tables are built once and only read
 * afterwards.
 */
#include "pictures/particle_geometry.h"

#include <cmath>
#include <numbers>

#include "scene3d/records/mesh_component.h"

namespace quarix {
namespace {

constexpr double kDegreesPerRadian = 57.306590257879655;  // 180 / 3.141
// Two triangles sharing the diagonal from corner 0 to corner 2.
constexpr uint16_t kQuadOrder[kParticleIndices] = {0, 2, 1, 0, 3, 2};
constexpr uint32_t kInvisibleWhite = 0xFFFFFF00u;

struct Corner {
  float x;
  float y;
};

ParticleAngleTables makeTables() {
  ParticleAngleTables tables{};
  for (int i = 0; i < 360; ++i) {
    const double angle = i * 2.0 * std::numbers::pi / 360.0;
    tables.sine[i] = static_cast<float>(std::sin(angle));
    tables.cosine[i] = static_cast<float>(std::cos(angle));
  }
  return tables;
}

void setVertex(Vertex& vertex, float x, float y, float u, float v, uint32_t colour) {
  vertex.position = {x, y, 0.0f};
  vertex.texcoord0 = {u, v};
  vertex.diffuse = colour;
}

// Corners in the order (-h, -k), (-h, k), (h, k), (h, -k): the picture's
// top left, bottom left, bottom right and top right, y running downwards.
void writeQuad(Vertex* v, const Corner (&corners)[4], const PictureUv& uv, uint32_t colour) {
  setVertex(v[0], corners[0].x, corners[0].y, uv.u0, uv.v1, colour);
  setVertex(v[1], corners[1].x, corners[1].y, uv.u0, uv.v0, colour);
  setVertex(v[2], corners[2].x, corners[2].y, uv.u1, uv.v0, colour);
  setVertex(v[3], corners[3].x, corners[3].y, uv.u1, uv.v1, colour);
}

// Half sizes are truncated, so a width of 65 gives h = 32 and a quad 64 wide. At 90 degrees with h
// = 32 and k = 16 the corner (-32, -16) goes to (-16, 32): a counterclockwise turn on screen, as y
// runs downwards. Truncating after the turn and again after the move keeps each corner on a whole
// unit.
void placeReleased(Vertex* v, const Particle& particle, Vec2 size, const PictureUv& uv, uint32_t colour) {
  const float h = std::trunc(size.x * 0.5f);
  const float k = std::trunc(size.y * 0.5f);
  const int32_t degree = particleDegreeIndex(particle.angle);
  const ParticleAngleTables& tables = particleAngleTables();
  const float s = tables.sine[degree];
  const float c = tables.cosine[degree];
  Corner corners[4] = {{-h, -k}, {-h, k}, {h, k}, {h, -k}};
  for (Corner& corner : corners) {
    const float turnedX = std::trunc(corner.x * c + corner.y * s);
    const float turnedY = std::trunc(corner.y * c - corner.x * s);
    corner = {std::trunc(turnedX + particle.x), std::trunc(turnedY + particle.y)};
  }
  writeQuad(v, corners, uv, colour);
}

}  // namespace

const ParticleAngleTables& particleAngleTables() {
  static const ParticleAngleTables tables = makeTables();
  return tables;
}

int32_t particleDegreeIndex(float radians) {
  const double degrees = std::trunc(static_cast<double>(radians) * kDegreesPerRadian);
  // Catches infinities as well as NaN, before fmod and the integer conversion, neither of which
  // could give a usable index.
  if (!std::isfinite(degrees)) return 0;
  double wrapped = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input. An angle of -pi/2 becomes -90 degrees and then 270.
  if (wrapped < 0.0) wrapped += 360.0;
  return static_cast<int32_t>(wrapped);
}

void buildParticleQuads(MeshComponent& component, std::span<const Particle> particles, Vec2 size, const PictureUv& uv,
                        NativeColorOf nativeColor) {
  const auto native = [nativeColor](uint32_t colour) { return nativeColor != nullptr ? nativeColor(colour) : colour; };
  // The same for all hidden quads, so it is converted once.
  const uint32_t invisible = native(kInvisibleWhite);
  static constexpr Corner kHidden[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (size_t i = 0; i < particles.size(); ++i) {
    const Particle& particle = particles[i];
    Vertex* quad = component.vertices + i * kParticleVertices;
    if (particle.released) {
      // Replaces the tint's low byte: tint 0xFF8000FF with alpha 128 gives 0xFF800080.
      const uint32_t colour = (particle.tint & 0xFFFFFF00u) | (static_cast<uint32_t>(particle.alpha) & 0xFFu);
      placeReleased(quad, particle, size, uv, native(colour));
    } else {
      writeQuad(quad, kHidden, uv, invisible);
    }
    uint16_t* indices = component.indices + i * kParticleIndices;
    // Indices count from the component's own vertex 0. The last quad of a full component starts at
    // 16383 x 4 = 65532 and ends at 65535, the largest value 16 bits hold.
    const auto first = static_cast<uint16_t>(i * kParticleVertices);
    for (int32_t j = 0; j < kParticleIndices; ++j) indices[j] = static_cast<uint16_t>(first + kQuadOrder[j]);
  }
}

}  // namespace quarix
