// Movies playing at once into textures, as the video objects draw them:
// each tick updates every player and copies a new picture into a texture
// buffer (the upload's copy, without a GPU). Reports the pictures decoded,
// shown and dropped per movie, the process's CPU per decoded picture and
// the time from a picture's decode to its first draw.
//   bench_video SECONDS CLIP...
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/video/movie_player.h"
#include "support/clock.h"

namespace {

using namespace quarix;

// Counts the CPU time of all the process's threads, so work done off the main thread is included
// and the total can exceed the wall time.
double processMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The player is a plain pointer with no destructor behind it, so moving a Movie into the vector
// can't delete it; main deletes each player once, at the end.
struct Movie {
  std::string name;
  MoviePlayer* player = nullptr;
  std::vector<uint8_t> texture;
  uint32_t drawnStamp = 0;
  std::vector<double> latencies;
};

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_video SECONDS CLIP...\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  std::vector<Movie> movies;
  for (int i = 2; i < argc; ++i) {
    Movie movie;
    const std::string path = argv[i];
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    movie.name = path.substr(path.find_last_of('/') + 1);
    const std::u16string name(path.begin(), path.end());
    movie.player = MoviePlayer::open(name, MovieLayout::kRgbaTopDown);
    if (movie.player == nullptr) {
      std::fprintf(stderr, "bench_video: %s could not be opened\n", argv[i]);
      return 1;
    }
    movies.push_back(std::move(movie));
  }
  // Both clocks start once every clip is open, which keeps the cost of opening out of the figures.
  const double cpuStart = processMilliseconds();
  const double wallStart = elapsedMilliseconds();
  for (Movie& movie : movies) movie.player->play();
  // A 60 Hz draw loop.
  const auto tick = std::chrono::microseconds(16667);
  auto next = std::chrono::steady_clock::now();
  while (elapsedMilliseconds() - wallStart < seconds * 1000.0) {
    for (Movie& movie : movies) {
      MoviePlayer& player = *movie.player;
      player.update();
      // The stamp tells a new picture from one already copied, so a tick without a new one adds
      // neither a copy nor a latency, and the number of latencies is the number of pictures drawn.
      if (player.frameStamp != movie.drawnStamp && player.pixels != nullptr) {
        movie.texture.resize(static_cast<size_t>(player.byteSize));
        std::memcpy(movie.texture.data(), player.pixels, movie.texture.size());
        movie.drawnStamp = player.frameStamp;
        // Read after the copy, so the latency includes it.
        movie.latencies.push_back(elapsedMilliseconds() - player.pictureMadeAtMs());
      }
    }
    // The deadline moves by a fixed step from the last deadline, not from the present time, so
    // small delays don't add up; after an overrun the sleeps return at once until the loop has
    // caught up.
    next += tick;
    std::this_thread::sleep_until(next);
  }
  const double cpu = processMilliseconds() - cpuStart;
  const double wall = elapsedMilliseconds() - wallStart;
  uint64_t decoded = 0;
  std::vector<double> latencies;
  std::printf("%.1f s of %zu movies at once\n", wall / 1000.0, movies.size());
  for (const Movie& movie : movies) {
    const MovieCounts counts = movie.player->counts();
    decoded += counts.decoded;
    // Latencies are pooled, so a movie with more pictures drawn weighs more in the percentiles.
    latencies.insert(latencies.end(), movie.latencies.begin(), movie.latencies.end());
    std::printf("  %s (%dx%d): decoded %llu, shown %llu, dropped %llu, drawn %zu\n", movie.name.c_str(),
                movie.player->width, movie.player->height, static_cast<unsigned long long>(counts.decoded),
                static_cast<unsigned long long>(counts.shown), static_cast<unsigned long long>(counts.dropped),
                movie.latencies.size());
  }
  std::printf("cpu: %.3f ms per decoded picture (%.0f%% of one core)\n",
              decoded > 0 ? cpu / static_cast<double>(decoded) : 0.0, 100.0 * cpu / wall);
  std::printf("decode to first draw: median %.1f ms, 95th percentile %.1f ms, worst %.1f ms\n",
              percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0));
  std::printf("decoded %llu\n", static_cast<unsigned long long>(decoded));
  for (Movie& movie : movies) delete movie.player;
  return 0;
}
