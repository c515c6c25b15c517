#pragma once
// particle_effect_2d: an image whose picture is drawn as many independently
// moving, turning and fading particles. Its record, in the member order of
// its declarer, and the particles it owns.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/values/value_types.h"
#include "pictures/picture_records.h"

namespace quarix {

// The members that say how particles are born, move, wobble, bounce and
// fade. Velocities in units per millisecond, angles in radians, times and
// periods in milliseconds; of the vectors only x and y are used.
struct ParticleSettings {
  Vec3 velocity;                // "velocity": at rebirth
  Vec3 spread;                  // "spread": random ± range added to it
  uint32_t timeToLive;          // "time_to_live"
  uint32_t timeToLiveSpread;    // "time_to_live_spread"
  float angularVelocity;        // "angular_velocity"
  float angularVelocitySpread;  // "angular_velocity_spread"
  int32_t count;                // "count": assigning rebuilds the particles
  Vec3 gravity;                 // "gravity": added to the velocity per millisecond
  Vec3 groundPlane;             // "ground_plane": bounce limit per axis, 0 for none
  bool randomTint;              // "random_tint"
  uint32_t minTint;             // "min_tint"
  uint32_t maxTint;             // "max_tint"
  float minXStart;              // "min_x_start": the rebirth area
  float maxXStart;              // "max_x_start"
  float minYStart;              // "min_y_start"
  float maxYStart;              // "max_y_start"
  float releaseMode;            // "release_mode": 0 streams, anything else bursts
  float xSinPeriod;             // "x_sin_period"
  float xSinAmplitude;          // "x_sin_amplitude"
  float ySinPeriod;             // "y_sin_period"
  float ySinAmplitude;          // "y_sin_amplitude"
  float x2SinPeriod;            // "x2_sin_period": not read
  float x2SinAmplitude;         // "x2_sin_amplitude"
  float y2SinPeriod;            // "y2_sin_period"
  float y2SinAmplitude;         // "y2_sin_amplitude"
  uint8_t startAlpha;           // "start_alpha"
  uint8_t endAlpha;             // "end_alpha"
};

struct Particle {
  float x, y;          // the quad's centre, in the object's units
  float baseX, baseY;  // the position the integration keeps
  float velocityX, velocityY;
  float angle;
  float angularVelocity;
  int32_t age;  // negative while waiting to be born
  int32_t life;
  bool released;  // reborn at least once: only released particles are drawn
  uint32_t tint;  // 0xRRGGBBAA, the alpha byte unused
  float phase1, phase2;
  int32_t alpha;  // 0 to 255
};

using ParticleList = std::vector<Particle>;

// What PARTICLES points at.
struct ParticleStore {
  ParticleList particles;
  // The setting last reported as not a finite number, so that a bad value
  // is reported once and not at every draw.
  const char* reportedSetting = nullptr;
};

struct ParticleEffectRecord {
  ImageRecord base;
  ParticleSettings settings;
  ParticleStore* particles;  // "PARTICLES": owned
  int32_t bitTime;          // "BIT_TIME": not read
  int32_t lastTime;         // "LAST_TIME": layer milliseconds of the last step
};
static_assert(offsetof(ParticleEffectRecord, settings) == 464);
static_assert(offsetof(ParticleEffectRecord, settings.count) == 504);
static_assert(offsetof(ParticleEffectRecord, settings.randomTint) == 532);
static_assert(offsetof(ParticleEffectRecord, settings.startAlpha) == 596);
static_assert(offsetof(ParticleEffectRecord, particles) == 600);
static_assert(sizeof(ParticleEffectRecord) == 616);

}  // namespace quarix
