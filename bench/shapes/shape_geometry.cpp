// The geometry of N filled and stroked shapes rebuilt every frame, as a
// shape object rebuilds itself when it has changed: each blob's commands
// (the outline of paths.q, moved and reshaped every frame), flattened at
// the tolerance 0.4, filled and stroked at width 2 into a builder of its
// own, committed. Only the CPU side: nothing is drawn.
//   bench_shape_geometry SHAPES [BLOCKS [FRAMES]]
// prints one line per block of frames: "cpu_ms_per_frame wall_ms_per_frame
// triangles_per_frame".
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "scene3d/model_builder.h"
#include "shapes/fill_geometry.h"
#include "shapes/path_flatten.h"
#include "shapes/stroke_geometry.h"

namespace {

using namespace quarix;

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

PathCommand command(int32_t kind, float x, float y, Vec3 c1 = {}, Vec3 c2 = {}) {
  return {kind, {x, y, 1.0f}, c1, c2};
}

// The blob of paths.q at its place in the frame.
void outline(PathCommandList& commands, int i, int frame) {
  const float cx = static_cast<float>((i * 37 + frame * 3) % 780 + 10);
  const float cy = static_cast<float>((i * 53 + frame * 2) % 580 + 10);
  const float r = 6.0f + 3.0f * std::sin(static_cast<float>(i * 7 + frame) * 0.05f);
  const float k = r * 0.5523f;
  commands.clear();
  commands.push_back(command(kPathMoveTo, cx + r, cy));
  commands.push_back(command(kPathCubicTo, cx, cy + r, {cx + r, cy + k, 1}, {cx + k, cy + r, 1}));
  commands.push_back(command(kPathCubicTo, cx - r, cy, {cx - k, cy + r, 1}, {cx - r, cy + k, 1}));
  commands.push_back(command(kPathCubicTo, cx, cy - r, {cx - r, cy - k, 1}, {cx - k, cy - r, 1}));
  commands.push_back(command(kPathCubicTo, cx + r, cy, {cx + k, cy - r, 1}, {cx + r, cy - k, 1}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_shape_geometry SHAPES [BLOCKS [FRAMES]]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 5;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 20;
  reserveFillPointStore();
  std::vector<PathCommandList> commands(static_cast<size_t>(count));
  std::vector<PathPointList> points(static_cast<size_t>(count));
  std::vector<std::unique_ptr<ModelBuilder>> builders(static_cast<size_t>(count));
  int frame = 0;
  long triangles = 0;
  const auto runFrame = [&] {
    ++frame;
    triangles = 0;
    for (int i = 0; i < count; ++i) {
      const auto at = static_cast<size_t>(i);
      outline(commands[at], i, frame);
      PathBounds bounds;
      flattenPath(commands[at], 0.4f, points[at], true, bounds);
      auto builder = std::make_unique<ModelBuilder>();
      const float width = bounds.maxX - bounds.minX, height = bounds.maxY - bounds.minY;
      if (fillPolygon(*builder, points[at], 0, 0x80FF40FFu, nullptr, bounds.minX, bounds.minY, width, height) != 0 ||
          strokePolyline(*builder, points[at], true, pathLength(points[at], true), 2.0f, kCapButt, kJoinMiter,
                         kStrokeStretch, 10.0f, 0x000000FFu, nullptr) != 0) {
        std::fprintf(stderr, "bench_shape_geometry: shape %d did not build\n", i);
        std::exit(1);
      }
      builder->commit();
      for (const MeshComponent* component : builder->components) triangles += component->indexCount / 3;
      builders[at] = std::move(builder);
    }
  };
  runFrame();
  for (int b = 0; b < blocks; ++b) {
    const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const double wall = seconds(CLOCK_MONOTONIC);
    for (int i = 0; i < frames; ++i) runFrame();
    std::printf("%.3f %.3f %ld\n", 1000 * (seconds(CLOCK_THREAD_CPUTIME_ID) - cpu) / frames,
                1000 * (seconds(CLOCK_MONOTONIC) - wall) / frames, triangles);
    std::fflush(stdout);
  }
  return 0;
}
