// particle_effect_2d's record: made with 100 particles, rebuilt when count
// is assigned, stepped and drawn at every render while its picture is
// loaded.
#include "pictures/particle_effect_natives.h"

#include <algorithm>
#include <vector>

#include "objects/time/timer.h"
#include "pictures/particle_geometry.h"
#include "pictures/particle_simulation.h"
#include "pictures/picture_natives.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/renderer.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int32_t kDefaultCount = 100;

// Valid only for a visobj that is the start of a ParticleEffectRecord. That holds in the render
// callback, which initParticleEffect sets on its own records.
ParticleEffectRecord* asEffect(VisobjRecord* object) { return reinterpret_cast<ParticleEffectRecord*>(object); }
VisobjRecord* visobjOf(ParticleEffectRecord* object) { return &object->base.base.base; }

// The milliseconds of the layer the record belongs to; 0 outside a layer.
uint32_t layerTime(const ParticleEffectRecord* object) {
  TimerLayers* layers = services().find<TimerLayers>();
  void* layer = object->base.base.base.header.layer;
  TimerHost* host = layers != nullptr && layer != nullptr ? layers->hostOf(layer) : nullptr;
  return host != nullptr ? host->timeMilliseconds() : 0;
}

// Without a renderer the colour passes through unchanged, still as 0xRRGGBBAA.
uint32_t rendererNativeColor(uint32_t colour) {
  Renderer* renderer = services().find<Renderer>();
  return renderer != nullptr ? renderer->toNativeColor(colour) : colour;
}

// Everything not named here becomes 0, so a new effect has no velocity, gravity, ground or wobble
// (the periods are set but the amplitudes are 0) and streams. With 100 particles over 1000 ms, the
// births lie 10 ms apart.
void setDefaults(ParticleSettings& s) {
  s = ParticleSettings{};
  s.timeToLive = 1000;
  s.count = kDefaultCount;
  s.minTint = 0x000000FFu;
  s.maxTint = 0xFFFFFFFFu;
  s.xSinPeriod = 1000.0f;
  s.ySinPeriod = 1000.0f;
  s.startAlpha = 255;
  s.endAlpha = 0;
}

int32_t boundedCount(int32_t requested) {
  if (requested < 0) {
    logPrintf(kLogWarning, "particle_effect_2d: count %d is below 0; no particles are made", requested);
    return 0;
  }
  if (requested > kMostParticles) {
    logPrintf(kLogWarning, "particle_effect_2d: count %d is more than %d; %d particles are made", requested,
              kMostParticles, kMostParticles);
    return kMostParticles;
  }
  return requested;
}

void rebuildParticles(ParticleEffectRecord* object) {
  // The bounded count is written back, so the record shows the number of particles really made.
  object->settings.count = boundedCount(object->settings.count);
  createParticles(object->settings, object->settings.count, object->particles->particles);
  // Restarts the clock, so that time before the rebuild is not counted into the new particles'
  // first step.
  object->lastTime = static_cast<int32_t>(layerTime(object));
}

// False, reported once for each bad setting, while a setting the motion
// computes with is not a finite number.
bool settingsAreFinite(ParticleEffectRecord* object) {
  const char* bad = firstNonFiniteSetting(object->settings);
  ParticleStore& store = *object->particles;
  // Compares addresses, not text. This works because the names are string literals, which also
  // outlive the store that keeps the pointer.
  if (bad != nullptr && bad != store.reportedSetting) {
    logPrintf(kLogWarning, "particle_effect_2d: %s is not a finite number; the particles are not drawn", bad);
  }
  // Also stores null once all settings are finite, so a setting that turns bad again later is
  // reported again.
  store.reportedSetting = bad;
  return bad == nullptr;
}

// The difference is taken unsigned, so a clock that wraps does no harm: from 0xFFFFFFF0 to 0x10
// gives 32 ms. lastTime is a signed member but only carries the bits.
void stepParticles(ParticleEffectRecord* object) {
  const uint32_t now = layerTime(object);
  // Wrap-safe: the layer clock is a 32-bit millisecond count.
  const auto elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(object->lastTime));
  updateParticles(object->settings, elapsed, object->particles->particles);
  object->lastTime = static_cast<int32_t>(now);
}

// Corners 0 and 3 supply the two opposite ends of the texture rectangle.
PictureUv slotUv(const AtlasSlot& slot) {
  return {slot.corners[0].u, slot.corners[0].v, slot.corners[3].u, slot.corners[3].v};
}

// Repeated for each component at every draw, so the material follows the slot's current page and
// rectangle. Tint and alpha are left to the vertices; the material itself stays opaque white.
void prepareMaterial(MeshComponent& component, const AtlasSlot& slot, const PictureUv& uv) {
  Material& material = component.material;
  material.lighting = false;
  material.additiveColor = false;
  material.diffuse = kOpaqueWhite;
  TextureRecord& first = material.texture[0];
  first.texture = slot.page->texture;
  first.extent = {uv.u0, uv.v0, uv.u1, uv.v1};
  first.hasMipmaps = (slot.page->flags & kSlotMipmaps) != 0;
}

// One component for every 16384 particles (at least one), so that every
// vertex is within reach of a 16-bit index.
bool ownParticleComponents(ParticleEffectRecord* object, size_t particles) {
  // For 65000 particles this asks for three components of 16384 (65536 vertices, 98304 indices)
  // and one of 15848 (63392 and 95088). The loop tests at its end, so an empty list still yields
  // one component, with 0 vertices.
  std::vector<MeshComponentShape> shapes;
  size_t left = particles;
  do {
    const auto here = static_cast<int32_t>(std::min(left, static_cast<size_t>(kParticlesPerComponent)));
    shapes.push_back({here * kParticleVertices, here * kParticleIndices});
    left -= static_cast<size_t>(here);
  } while (left > 0);
  return visobjOwnComponents(visobjOf(object), kPrimitiveTriangles, shapes);
}

}  // namespace

void initParticleEffect(ParticleEffectRecord* object) {
  if (object == nullptr) return;
  // The image's initialiser comes first and the effect's own callback and values are laid over it.
  // The defaults and the store must both exist before rebuildParticles, which reads the count and
  // fills the store.
  initImageObject(&object->base);
  visobjOf(object)->renderCallback = drawParticleEffect;
  object->bitTime = 0;
  object->lastTime = static_cast<int32_t>(layerTime(object));
  setDefaults(object->settings);
  object->particles = new ParticleStore();
  rebuildParticles(object);
}

void destroyParticleEffect(ParticleEffectRecord* object) {
  if (object == nullptr) return;
  delete object->particles;
  // Cleared so that a later draw or count assignment finds no store and returns early.
  object->particles = nullptr;
  destroyPicture(&object->base);
}

void particleEffectOnSetCount(ParticleEffectRecord* object) {
  // Without a store there is nothing to rebuild, and the assigned count stays as it is, unbounded.
  if (object != nullptr && object->particles != nullptr) rebuildParticles(object);
}

int32_t drawParticleEffect(VisobjRecord* base) {
  ParticleEffectRecord* object = asEffect(base);
  if (object == nullptr || object->particles == nullptr) return -1;
  const AtlasSlot* slot = preparePictureSlot(&object->base);
  // Until the picture is loaded the particles stay where they are; the
  // first step after covers the whole wait.
  if (object->base.state != kPictureStateShown) return -1;
  // Returns before lastTime moves on, so the first step after the setting is mended covers the
  // whole pause.
  if (!settingsAreFinite(object)) return -1;
  // Steps before the slot is tested, so the particles keep moving in a draw that has no slot to
  // show them with.
  stepParticles(object);
  if (slot == nullptr) return -1;
  const ParticleList& particles = object->particles->particles;
  if (!ownParticleComponents(object, particles.size())) return -1;
  const PictureUv uv = slotUv(*slot);
  const std::span<const Particle> all(particles);
  for (int32_t i = 0; i < base->meshComponentCount; ++i) {
    MeshComponent& component = *base->meshComponents[i];
    // Component i continues where the one before stopped, which relies on the split made by
    // ownParticleComponents. With 20000 particles, component 1 starts at particle 16384 and its
    // 14464 vertices give the remaining 3616.
    const size_t first = static_cast<size_t>(i) * kParticlesPerComponent;
    const size_t count = static_cast<size_t>(component.vertexCount / kParticleVertices);
    prepareMaterial(component, *slot, uv);
    buildParticleQuads(component, all.subspan(first, count), object->base.base.size, uv, rendererNativeColor);
  }
  return 0;
}

}  // namespace quarix
