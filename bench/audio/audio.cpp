// 64 sounds at once, 16 of them 3-D and moving: the window thread's CPU per
// frame for the players' per-frame update, the load of the threads that
// feed and mix them, and the time from play() to the first frame heard.
//   bench_audio [FRAMES]
// Sound goes wherever the sound library is told (bench/audio/run sends it
// to its wave-file output).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "media/audio/audio_player.h"

namespace {

using namespace quarix;

constexpr int kSounds = 64;
constexpr int kMoving = 16;
constexpr int kRate = 44100;

// CPU time of the calling thread alone, so time spent asleep is not counted.
double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// CPU time of all the process's threads together, which lets the other threads' share be found by
// subtraction.
double processMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The clock's starting point is arbitrary; only differences between two readings mean anything.
double wallMilliseconds() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A second of a tone, 16-bit stereo.
void writeTone(const std::string& path, double hz) {
  std::vector<int16_t> samples(2 * kRate);
  for (int i = 0; i < kRate; ++i) {
    // Both channels get the same sample. The product is already floating point when it is divided
    // by the rate, so no fraction is lost.
    samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(3000 * std::sin(2 * M_PI * hz * i / kRate));
  }
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::ofstream out(path, std::ios::binary);
  // Numbers are written in the machine's own byte order, which has to be little-endian for a RIFF
  // file.
  const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // 36 is what follows this field besides the samples: 4 bytes of form type, 24 of format chunk
  // and 8 of data header.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// play() to the first frame the output has taken of the sound.
double playToSound(const std::u16string& name) {
  AudioPlayer* player = AudioPlayer::create(name, nullptr, false, false, AudioBehaviour::kStreamed);
  if (player == nullptr) return -1.0;
  // The clock starts after the player is created, so creating it is not part of the latency.
  const double start = wallMilliseconds();
  player->play();
  int64_t heard = 0;
  double took = -1.0;
  // Gives up after a second and returns -1. The sleep between polls limits the resolution to about
  // 0.2 ms.
  while (wallMilliseconds() - start < 1000.0) {
    if (player->position(heard) == 0 && heard > 0) {
      took = wallMilliseconds() - start;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  delete player;
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  // At least one frame, because the averages below divide by the count.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  const std::string path = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") + "/bench_audio_tone.wav";
  writeTone(path, 440.0);
  // Each byte becomes one UTF-16 unit, which is right for an ASCII path.
  const std::u16string name(path.begin(), path.end());

  // The first open opens the device; latencies are taken after it.
  std::vector<double> latencies;
  for (int i = 0; i < 5; ++i) latencies.push_back(playToSound(name));

  std::vector<AudioPlayer*> players;
  for (int i = 0; i < kSounds; ++i) {
    const bool moving = i < kMoving;
    AudioPlayer* player = AudioPlayer::create(name, nullptr, moving, false, AudioBehaviour::kStreamed);
    if (player == nullptr) {
      std::fprintf(stderr, "bench_audio: sound %d could not be made\n", i);
      return 1;
    }
    // The tone lasts one second but 600 frames take at least 9.6, so it has to repeat.
    player->setLooping(true);
    // At 1/64 each, the 64 sounds together peak at about the level of a single one.
    player->setVolume(1.0f / kSounds);
    player->play();
    players.push_back(player);
  }
  const double wallStart = wallMilliseconds(), processStart = processMilliseconds();
  double mainThread = 0.0, worst = 0.0;
  for (int frame = 0; frame < frames; ++frame) {
    const double begin = threadMilliseconds();
    for (int i = 0; i < kMoving; ++i) {
      // Each moving sound circles at radius 5, one radian ahead of the one before. The velocity is
      // the change per frame: 5 x 0.05 = 0.25.
      const float angle = static_cast<float>(frame) * 0.05f + static_cast<float>(i);
      const float position[3] = {5.0f * std::cos(angle), 0.0f, 5.0f * std::sin(angle)};
      const float velocity[3] = {-0.25f * std::sin(angle), 0.0f, 0.25f * std::cos(angle)};
      players[static_cast<size_t>(i)]->place(position, velocity);
    }
    updateAllAudioPlayers();
    // Taken before the sleep, so the figure covers placing the sounds and the update alone.
    const double spent = threadMilliseconds() - begin;
    mainThread += spent;
    worst = std::max(worst, spent);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  const double wall = wallMilliseconds() - wallStart;
  // What the process used beyond the measured part of this thread is put down to the feeding and
  // mixing threads.
  const double others = processMilliseconds() - processStart - mainThread;
  for (AudioPlayer* player : players) delete player;

  std::sort(latencies.begin(), latencies.end());
  std::printf("sounds: %d (%d 3-D and moving), %d frames of 16 ms\n", kSounds, kMoving, frames);
  std::printf("main thread: %.3f ms per frame (worst %.3f ms); target under 0.3 ms\n", mainThread / frames, worst);
  // CPU time over elapsed time: 480 ms used during 9,600 ms is 5%. Several busy threads can take
  // it above 100%.
  std::printf("feeding and mixing threads: %.1f%% of one core\n", 100.0 * others / wall);
  std::printf("play to first frame taken by the output: median %.1f ms, worst %.1f ms; target under 30 ms\n",
              latencies[latencies.size() / 2], latencies.back());
  // The players are deleted by now, so none of them still needs the file.
  std::remove(path.c_str());
  return 0;
}
