/*
 * Makes the particles and moves them through their lives in steps of layer milliseconds. Age
 * drives everything: at 0 or below a particle waits at the origin, above 0 it moves and fades, and
 * on reaching its life it is reborn with fresh random values. A particle becomes visible only at
 * its first rebirth, so its first life passes unseen. The only state kept between steps is in the
 * particles, while the settings are read anew each time.
 */
#include "pictures/particle_simulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/random_generator.h"

namespace quarix {
namespace {

// The wobble's full turn, as the effect has always measured it.
constexpr float kTurn = 6.282f;
// A bounce reverses the velocity and keeps four fifths of its speed.
constexpr float kBounceFactor = -0.8f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A whole number of an int32's range: NaN becomes 0, anything beyond the
// range its nearest end.
int32_t wholeInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  // Clamped before the cast, because converting an out-of-range double to int32_t is undefined.
  return static_cast<int32_t>(std::clamp(std::trunc(value), kLowest, kHighest));
}

// How far into its period a particle of that age is, 0 to 1. A period of 0
// (or not a number) holds the phase at the particle's own.
float periodFraction(int32_t age, float period) {
  if (period == 0.0f || !std::isfinite(period)) return 0.0f;
  // Age 2500 with a period of 1000 is 500 into its third period, hence 0.5.
  return std::fmod(static_cast<float>(age), period) / period;
}

// Away from 0 by (1 - 2r) of the range: -range to +range.
float spreadAround(float base, float range, float r) { return (1.0f - 2.0f * r) * range + base; }

uint8_t channel(uint32_t colour, int shift) { return static_cast<uint8_t>(colour >> shift); }

// Draws one value per channel, independently, so the result can be any mix between the two tints
// and not just a blend of them. Channels of 0 and 255 with a draw of 0.5 give 127. The formula
// also works when the minimum is above the maximum.
uint32_t randomTint(const ParticleSettings& settings, ParticleRandom random) {
  uint32_t tint = 0;
  for (int shift : {24, 16, 8}) {
    const float low = channel(settings.minTint, shift);
    const float high = channel(settings.maxTint, shift);
    const auto value = static_cast<uint32_t>(std::clamp(wholeInt32(random() * (high - low) + low), 0, 255));
    tint |= value << shift;
  }
  return tint | 0xFFu;
}

// The sign of the limit picks the side: positive stops motion beyond it upwards in value, negative
// downwards. With ground 100, a position of 103 and velocity 0.5, the particle is put back to 100
// with velocity -0.4.
void bounce(float& base, float& velocity, float ground) {
  if (ground == 0.0f) return;
  if ((ground > 0.0f && base > ground) || (ground < 0.0f && base < ground)) {
    velocity *= kBounceFactor;
    base = ground;
  }
}

// The first amplitude switches the whole wobble: at 0, below 0 or NaN the cosine part is dropped
// too. Both parts share one phase here, unlike in wobbleY.
float wobbleX(const ParticleSettings& settings, const Particle& particle) {
  if (!(settings.xSinAmplitude > 0.0f)) return 0.0f;
  const float phase = periodFraction(particle.age, settings.xSinPeriod) * kTurn + particle.phase1;
  return std::sin(phase) * settings.xSinAmplitude + std::cos(phase) * settings.x2SinAmplitude;
}

// The cosine part has its own period and the particle's second phase, but is likewise skipped
// unless ySinAmplitude is above 0.
float wobbleY(const ParticleSettings& settings, const Particle& particle) {
  if (!(settings.ySinAmplitude > 0.0f)) return 0.0f;
  const float second = periodFraction(particle.age, settings.y2SinPeriod) * kTurn + particle.phase2;
  const float first = periodFraction(particle.age, settings.ySinPeriod) * kTurn + particle.phase1;
  return std::sin(first) * settings.ySinAmplitude + std::cos(second) * settings.y2SinAmplitude;
}

// Linear from start to end alpha over the life: from 255 to 0, at age 250 of 1000, 191.25 is cut
// to 191. A life of 0 or less counts as finished, which also avoids dividing by 0.
int32_t fadedAlpha(const ParticleSettings& settings, const Particle& particle) {
  const double ratio = particle.life > 0 ? static_cast<double>(particle.age) / particle.life : 1.0;
  const double start = settings.startAlpha;
  const double alpha = ratio * (static_cast<double>(settings.endAlpha) - start) + start;
  return std::clamp(wholeInt32(alpha), 0, 255);
}

// The start area plays no part yet; rebirth picks the position from it.
void waitForBirth(const ParticleSettings& settings, Particle& particle) {
  particle.baseX = particle.baseY = 0.0f;
  particle.x = particle.y = 0.0f;
  particle.angle = 0.0f;
  particle.alpha = settings.startAlpha;
  particle.released = false;
}

// The random values are drawn in this order: x, y, velocity x, velocity y,
// (streaming) life, angular velocity, the two phases, (tinted) red, green,
// blue.
void rebirth(const ParticleSettings& settings, Particle& particle, ParticleRandom random) {
  particle.age = 0;
  particle.alpha = settings.startAlpha;
  // Each draw stands in its own statement, which fixes the order of the random values. Merging
  // draws into one expression could reorder them and change the effect seen for a given seed.
  particle.baseX = settings.minXStart + random() * (settings.maxXStart - settings.minXStart);
  particle.baseY = settings.minYStart + random() * (settings.maxYStart - settings.minYStart);
  particle.released = true;
  particle.x = particle.baseX;
  particle.y = particle.baseY;
  particle.angle = 0.0f;
  particle.velocityX = spreadAround(settings.velocity.x, settings.spread.x, random());
  particle.velocityY = spreadAround(settings.velocity.y, settings.spread.y, random());
  // Streaming with time_to_live 1000 and spread 200 gives 1200 for a draw of 0, 1000 for 0.5 and
  // just over 800 near 1. Bursts draw nothing here, so all their particles share one life and are
  // reborn together. A spread larger than the time to live can make the life negative; such a
  // particle is reborn at its next step with a positive age.
  const double life = settings.releaseMode != 0.0f
                          ? static_cast<double>(settings.timeToLive)
                          : (1.0 - 2.0 * random()) * settings.timeToLiveSpread + settings.timeToLive;
  particle.life = wholeInt32(life);
  particle.angularVelocity = spreadAround(settings.angularVelocity, settings.angularVelocitySpread, random());
  particle.phase1 = random() * kTurn;
  particle.phase2 = random() * kTurn;
  particle.tint = settings.randomTint ? randomTint(settings, random) : kWhite;
}

void step(const ParticleSettings& settings, int32_t elapsed, Particle& particle, ParticleRandom random) {
  // Added as doubles, so a huge age or elapsed time ends at the int32 limit instead of
  // overflowing.
  particle.age = wholeInt32(static_cast<double>(particle.age) + elapsed);
  if (particle.age <= 0) {
    waitForBirth(settings, particle);
    return;
  }
  const auto dt = static_cast<float>(elapsed);
  // Velocity changes before position, so this step's motion already includes this step's gravity.
  particle.velocityX += settings.gravity.x * dt;
  particle.velocityY += settings.gravity.y * dt;
  // Against the position before this step's motion.
  bounce(particle.baseX, particle.velocityX, settings.groundPlane.x);
  bounce(particle.baseY, particle.velocityY, settings.groundPlane.y);
  // The wobble moves the particle once a step, whatever the step's length.
  particle.baseX += particle.velocityX * dt + wobbleX(settings, particle);
  particle.baseY += particle.velocityY * dt + wobbleY(settings, particle);
  particle.x = particle.baseX;
  particle.y = particle.baseY;
  particle.angle += particle.angularVelocity * dt;
  particle.alpha = fadedAlpha(settings, particle);
  // Last, because rebirth overwrites the position, angle and alpha worked out above. Time beyond
  // the end of the life is dropped: the new age is 0, however long the step was.
  if (particle.age >= particle.life) rebirth(settings, particle, random);
}

}  // namespace

// The largest value is 32767 / 32768, so 1 is not reached.
float particleRandom() { return static_cast<float>(nextRandom15()) / 32768.0f; }

void createParticles(const ParticleSettings& settings, int32_t count, ParticleList& particles) {
  particles.assign(static_cast<size_t>(std::max(count, 0)), Particle{});
  // Streaming with 100 particles and a time to live of 1000, particle 3 starts at age -30 and so
  // waits 30 ms. The division by count happens only inside the loop, which does not run for a
  // count of 0.
  const bool bursts = settings.releaseMode != 0.0f;
  for (size_t i = 0; i < particles.size(); ++i) {
    Particle& particle = particles[i];
    particle.angularVelocity = settings.angularVelocity;
    // time_to_live is unsigned, so a value above 2147483647 is cut to that.
    particle.life = wholeInt32(settings.timeToLive);
    particle.tint = kWhite;
    // Streaming, the births are spread evenly over one life.
    particle.age = bursts ? 0 : -wholeInt32(static_cast<double>(settings.timeToLive) / count * static_cast<double>(i));
  }
  // All ages are 0 or below here, so each particle takes the waiting branch and no random value is
  // used up.
  updateParticles(settings, 0, particles);
}

void updateParticles(const ParticleSettings& settings, int32_t elapsed, ParticleList& particles,
                     ParticleRandom random) {
  // The particles draw from one random sequence in list order, so the order of the list affects
  // what each one gets.
  for (Particle& particle : particles) step(settings, elapsed, particle, random);
}

const char* firstNonFiniteSetting(const ParticleSettings& s) {
  struct Named {
    const char* name;
    float value;
  };
  // release_mode is left out because it is only compared with 0. The z components and
  // x2_sin_period are missing as the motion does not read them. Both axes of a vector report the
  // same member name.
  const Named reals[] = {
      {"velocity", s.velocity.x},         {"velocity", s.velocity.y},
      {"spread", s.spread.x},             {"spread", s.spread.y},
      {"angular_velocity", s.angularVelocity}, {"angular_velocity_spread", s.angularVelocitySpread},
      {"gravity", s.gravity.x},           {"gravity", s.gravity.y},
      {"ground_plane", s.groundPlane.x},  {"ground_plane", s.groundPlane.y},
      {"min_x_start", s.minXStart},       {"max_x_start", s.maxXStart},
      {"min_y_start", s.minYStart},       {"max_y_start", s.maxYStart},
      {"x_sin_period", s.xSinPeriod},     {"x_sin_amplitude", s.xSinAmplitude},
      {"y_sin_period", s.ySinPeriod},     {"y_sin_amplitude", s.ySinAmplitude},
      {"x2_sin_amplitude", s.x2SinAmplitude}, {"y2_sin_period", s.y2SinPeriod},
      {"y2_sin_amplitude", s.y2SinAmplitude},
  };
  for (const Named& real : reals) {
    if (!std::isfinite(real.value)) return real.name;
  }
  return nullptr;
}

}  // namespace quarix
