// The particles of a particle effect step by step: births spread over one
// life, motion under gravity, the bounce, the wobble, the fade, rebirth and
// the order of its random values; and values that would break the
// arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pictures/particle_effect_natives.h"
#include "pictures/particle_simulation.h"

namespace quarix {
namespace {

// A random source that hands out a fixed sequence, then repeats its last.
std::vector<float> sequence;
size_t drawn = 0;
float scripted() {
  const float value = sequence.empty() ? 0.5f : sequence[std::min(drawn, sequence.size() - 1)];
  ++drawn;
  return value;
}
void script(std::vector<float> values) {
  sequence = std::move(values);
  drawn = 0;
}

ParticleSettings defaults() {
  ParticleSettings s{};
  s.timeToLive = 1000;
  s.count = 100;
  s.minTint = 0x000000FFu;
  s.maxTint = 0xFFFFFFFFu;
  s.xSinPeriod = 1000;
  s.ySinPeriod = 1000;
  s.startAlpha = 255;
  s.endAlpha = 0;
  return s;
}

// One particle that was just reborn at (x, y) with velocity (vx, vy).
ParticleList oneMoving(float x, float y, float vx, float vy, int32_t life = 100000) {
  Particle p{};
  p.x = p.baseX = x;
  p.y = p.baseY = y;
  p.velocityX = vx;
  p.velocityY = vy;
  p.age = 1;
  p.life = life;
  p.released = true;
  p.tint = 0xFFFFFFFFu;
  return {p};
}

TEST(ParticleSimulation, StreamingBirthsAreSpreadOverOneLife) {
  const ParticleSettings s = defaults();
  ParticleList particles;
  createParticles(s, 4, particles);
  ASSERT_EQ(particles.size(), 4u);
  const int32_t ages[] = {0, -250, -500, -750};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(particles[i].age, ages[i]) << i;
    EXPECT_FALSE(particles[i].released);
    EXPECT_EQ(particles[i].alpha, 255) << "ready to be born";
    EXPECT_EQ(particles[i].life, 1000);
  }
  // Each is released at its first rebirth, one life after its birth.
  script({});
  for (int32_t t = 10; t <= 2000; t += 10) {
    updateParticles(s, 10, particles, scripted);
    for (size_t i = 0; i < 4; ++i) {
      const bool due = t >= 1000 + 250 * static_cast<int32_t>(i);
      EXPECT_EQ(particles[i].released, due) << "particle " << i << " at " << t << " ms";
    }
  }
}

TEST(ParticleSimulation, BurstsAreBornTogether) {
  ParticleSettings s = defaults();
  s.releaseMode = 1;
  s.timeToLiveSpread = 500;  // not used in bursts
  ParticleList particles;
  createParticles(s, 3, particles);
  for (const Particle& p : particles) EXPECT_EQ(p.age, 0);
  script({});
  updateParticles(s, 999, particles, scripted);
  for (const Particle& p : particles) EXPECT_FALSE(p.released);
  updateParticles(s, 1, particles, scripted);
  for (const Particle& p : particles) {
    EXPECT_TRUE(p.released);
    EXPECT_EQ(p.life, 1000) << "every burst lives time_to_live";
  }
}

TEST(ParticleSimulation, RebirthDrawsItsRandomValuesInOrder) {
  ParticleSettings s = defaults();
  s.minXStart = 100;
  s.maxXStart = 200;
  s.minYStart = -50;
  s.maxYStart = 50;
  s.velocity = {1, 2, 0};
  s.spread = {0.5f, 0.25f, 0};
  s.timeToLiveSpread = 400;
  s.angularVelocity = 0.01f;
  s.angularVelocitySpread = 0.02f;
  s.randomTint = true;
  s.minTint = 0x10204000u;
  s.maxTint = 0x90A0C000u;
  ParticleList particles = oneMoving(0, 0, 0, 0, 10);
  script({0.25f, 0.75f, 0.0f, 1.0f, 0.5f, 0.75f, 0.5f, 0.25f, 0.5f, 0.25f, 0.0f});
  updateParticles(s, 20, particles, scripted);
  EXPECT_EQ(drawn, 11u);
  const Particle& p = particles[0];
  EXPECT_TRUE(p.released);
  EXPECT_EQ(p.age, 0);
  EXPECT_EQ(p.alpha, 255);
  EXPECT_FLOAT_EQ(p.x, 125.0f);
  EXPECT_FLOAT_EQ(p.baseY, 25.0f);
  EXPECT_FLOAT_EQ(p.velocityX, 1.5f) << "(1 - 2 x 0) x 0.5 + 1";
  EXPECT_FLOAT_EQ(p.velocityY, 1.75f) << "(1 - 2 x 1) x 0.25 + 2";
  EXPECT_EQ(p.life, 1000) << "(1 - 2 x 0.5) x 400 + 1000";
  EXPECT_NEAR(p.angularVelocity, 0.0f, 1e-7) << "(1 - 2 x 0.75) x 0.02 + 0.01";
  EXPECT_FLOAT_EQ(p.phase1, 0.5f * 6.282f);
  EXPECT_FLOAT_EQ(p.phase2, 0.25f * 6.282f);
  EXPECT_EQ(p.tint >> 8, 0x504040u) << "red, green, blue: 0x10 + 0.5 x 0x80, 0x20 + 0.25 x 0x80, 0x40 + 0 x 0x80";
  EXPECT_EQ(p.angle, 0.0f);
}

TEST(ParticleSimulation, WithoutRandomTintEveryParticleIsWhite) {
  ParticleSettings s = defaults();
  ParticleList particles = oneMoving(0, 0, 0, 0, 5);
  particles[0].tint = 0x12345678u;
  script({0.5f});
  updateParticles(s, 10, particles, scripted);
  EXPECT_EQ(particles[0].tint | 0xFFu, 0xFFFFFFFFu);
  EXPECT_EQ(drawn, 8u) << "no tint values are drawn";
}

TEST(ParticleSimulation, GravityAndMotion) {
  ParticleSettings s = defaults();
  s.gravity = {0.001f, 0.002f, 0};
  ParticleList particles = oneMoving(10, 20, 0.1f, 0, 100000);
  updateParticles(s, 100, particles, scripted);
  // The velocity first takes gravity for the whole step.
  EXPECT_FLOAT_EQ(particles[0].velocityX, 0.2f);
  EXPECT_FLOAT_EQ(particles[0].velocityY, 0.2f);
  EXPECT_FLOAT_EQ(particles[0].x, 30.0f);
  EXPECT_FLOAT_EQ(particles[0].y, 40.0f);
  EXPECT_EQ(particles[0].age, 101);
}

TEST(ParticleSimulation, AParticlePastTheGroundPlaneBounces) {
  ParticleSettings s = defaults();
  s.groundPlane = {0, 300, 0};
  ParticleList particles = oneMoving(0, 310, 0, 0.1f);
  updateParticles(s, 10, particles, scripted);
  EXPECT_FLOAT_EQ(particles[0].velocityY, -0.08f) << "reversed and scaled by 0.8";
  EXPECT_FLOAT_EQ(particles[0].y, 300.0f - 0.8f) << "put back at 300, then moved up";

  // A negative limit bounces what goes below it; one not yet past it flies on.
  s.groundPlane = {-5, 0, 0};
  particles = oneMoving(-6, 0, -1, 0);
  updateParticles(s, 1, particles, scripted);
  EXPECT_FLOAT_EQ(particles[0].x, -4.2f);
  particles = oneMoving(-4, 0, -1, 0);
  updateParticles(s, 1, particles, scripted);
  EXPECT_FLOAT_EQ(particles[0].x, -5.0f) << "tested against the position before the step";
  EXPECT_FLOAT_EQ(particles[0].velocityX, -1.0f);
}

TEST(ParticleSimulation, TheWobbleIsAddedOncePerStep) {
  ParticleSettings s = defaults();
  s.xSinAmplitude = 2;
  s.xSinPeriod = 1000;
  s.x2SinAmplitude = 1;
  for (int32_t elapsed : {1, 50}) {
    ParticleList particles = oneMoving(0, 0, 0, 0);
    particles[0].age = 250 - elapsed;  // a quarter period once stepped
    updateParticles(s, elapsed, particles, scripted);
    const float phase = 0.25f * 6.282f;
    EXPECT_NEAR(particles[0].x, std::sin(phase) * 2 + std::cos(phase) * 1, 1e-5) << elapsed << " ms";
    EXPECT_EQ(particles[0].y, 0.0f);
  }
}

TEST(ParticleSimulation, AVerticalWobbleWithoutASecondPeriodStaysFinite) {
  // The second term's period is 0 by default: its phase is the particle's own.
  ParticleSettings s = defaults();
  s.ySinAmplitude = 3;
  s.ySinPeriod = 500;
  s.y2SinAmplitude = 1;
  ParticleList particles = oneMoving(0, 0, 0, 0);
  particles[0].age = 124;
  particles[0].phase2 = 0.5f;
  updateParticles(s, 1, particles, scripted);
  EXPECT_NEAR(particles[0].y, std::sin(0.25f * 6.282f) * 3 + std::cos(0.5f), 1e-5);
}

TEST(ParticleSimulation, AlphaFadesLinearlyOverTheLife) {
  ParticleSettings s = defaults();
  struct Case {
    int32_t age;
    uint8_t start, end;
    int32_t alpha;
  };
  const Case cases[] = {{250, 255, 0, 191}, {500, 255, 0, 127}, {999, 255, 0, 0}, {500, 0, 200, 100},
                        {500, 100, 100, 100}};
  for (const Case& c : cases) {
    s.startAlpha = c.start;
    s.endAlpha = c.end;
    ParticleList particles = oneMoving(0, 0, 0, 0, 1000);
    particles[0].age = c.age - 1;
    updateParticles(s, 1, particles, scripted);
    EXPECT_EQ(particles[0].alpha, c.alpha) << c.age << " ms of 1000";
  }
}

TEST(ParticleSimulation, ValuesThatBreakTheArithmetic) {
  // No life, lives beyond an int32, a spread larger than the life, steps
  // longer than any age: everything stays in range (UBSan watches the
  // conversions).
  struct Case {
    const char* name;
    uint32_t ttl, spread;
    int32_t elapsed;
  };
  const Case cases[] = {
      {"a life of 0", 0, 0, 16},
      {"a life beyond int32", 0xFFFFFFFFu, 0, 16},
      {"a spread beyond the life", 10, 0xFFFFFFFFu, 16},
      {"the longest step", 1000, 0, std::numeric_limits<int32_t>::max()},
      {"a step backwards", 1000, 0, std::numeric_limits<int32_t>::min()},
  };
  // Random values at both ends: the longest and the shortest lives.
  for (float r : {0.0f, 0.99f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", random " + std::to_string(r));
      ParticleSettings s = defaults();
      s.timeToLive = c.ttl;
      s.timeToLiveSpread = c.spread;
      ParticleList particles;
      createParticles(s, 10, particles);
      script({r});
      for (int i = 0; i < 3; ++i) updateParticles(s, c.elapsed, particles, scripted);
      for (const Particle& p : particles) {
        EXPECT_GE(p.alpha, 0);
        EXPECT_LE(p.alpha, 255);
      }
    }
  }
}

TEST(ParticleSimulation, TheFirstSettingThatIsNotFinite) {
  ParticleSettings s = defaults();
  EXPECT_EQ(firstNonFiniteSetting(s), nullptr);
  s.gravity.y = std::numeric_limits<float>::infinity();
  EXPECT_STREQ(firstNonFiniteSetting(s), "gravity");
  s.velocity.x = std::nanf("");
  EXPECT_STREQ(firstNonFiniteSetting(s), "velocity");
  s = defaults();
  s.velocity.z = std::nanf("");  // z is not used
  s.x2SinPeriod = std::nanf("");  // not read
  EXPECT_EQ(firstNonFiniteSetting(s), nullptr);
}

}  // namespace
}  // namespace quarix
