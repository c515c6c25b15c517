// The renderer benchmark: N textured quads per frame through drawMesh, each
// with its own world matrix, on a window of this program's own.
//   renderer_quads QUADS SECONDS
// prints: frames, seconds, CPU seconds (the same line as plain_quads).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "renderers/opengl/gl_api.h"
#include "renderers/opengl/opengl_renderer.h"
#include "renderers/texture.h"
#include "scene3d/mesh_components.h"
#include "support/service_registry.h"
#include "../tools/bench_window.h"

namespace {

using namespace quarix;
using quarix::bench::BenchWindow;

// Times the engine's renderer drawing one shared quad mesh under many world matrices. Setup opens
// a window, builds the renderer on it, registers it as the Renderer service and prepares texture,
// mesh and matrices before the clocks start. Each timed frame then passes every matrix to drawMesh
// between beginFrame and endFrame. The window, renderer and texture must outlast the drawing, and
// teardown ends by clearing the service entry.
double now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Mat4 identity() {
  // The flag is stored apart from the elements, so code that edits the matrix must clear it as
  // well.
  Mat4 m{};
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  m.identity = true;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int quads = argc > 1 ? std::atoi(argv[1]) : 1000;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
  constexpr int kSize = 256;
  // Declared before the renderer, which holds its address, so it is destroyed after it.
  BenchWindow window(kSize);
  if (!window.opened()) {
    std::fprintf(stderr, "renderer_quads: no display\n");
    return 1;
  }
  RendererSwitches switches;
  OpenGLRenderer renderer(&window, switches);
  if (!renderer.isReady()) {
    std::fprintf(stderr, "renderer_quads: no OpenGL context\n");
    return 1;
  }
  services().install<Renderer>(&renderer);
  renderer.presentAndShow();
  renderer.setViewport(0, 0, kSize, kSize);

  const uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  Texture* texture = renderer.textureCreate(kImageRgba, 0, 2, 2);
  renderer.textureUpdateRect(texture, 0, 0, 2, 2, pixels);

  MeshComponent* quad = createMeshComponent(kPrimitiveTriangles, 4, 6);
  const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    quad->vertices[i].position = {corners[i][0] * 4.0f, corners[i][1] * 4.0f, 0.0f};
    quad->vertices[i].texcoord0 = {corners[i][0], corners[i][1]};
    quad->vertices[i].normal = {0.0f, 0.0f, 1.0f};
  }
  const uint16_t indices[6] = {0, 1, 3, 0, 3, 2};
  // Copies 12 bytes, which fills the six index slots requested above as long as they are 16 bits
  // wide.
  std::memcpy(quad->indices, indices, sizeof indices);
  quad->material.lighting = false;
  quad->material.zbuffer = false;
  quad->material.diffuse = 0xFFFFFFFF;
  quad->material.texture[0].texture = texture;

  Mat4 projection{};
  // Maps window units to clip space with the origin at the lower left: x = 0 gives -1 and x = 256
  // gives 256 * 2 / 256 - 1 = 1. The whole matrix equals glOrtho(0, 256, 0, 256, -1, 1).
  projection.m[0] = 2.0f / kSize;
  projection.m[5] = 2.0f / kSize;
  projection.m[10] = -1.0f;
  projection.m[12] = -1.0f;
  projection.m[13] = -1.0f;
  projection.m[15] = 1.0f;
  const Mat4 view = identity();
  std::vector<Mat4> worlds(static_cast<size_t>(quads), identity());
  for (int q = 0; q < quads; ++q) {
    Mat4& m = worlds[static_cast<size_t>(q)];
    // Spreads the quads by the same formula as plain_quads, so both programs cover the same
    // places: quad 40 sits at (28, 16).
    m.m[12] = static_cast<float>((q * 7) % (kSize - 4));
    m.m[13] = static_cast<float>((q * 13) % (kSize - 4));
    // No longer true once a translation is written, even though quad 0 happens to stay at the
    // origin.
    m.identity = false;
  }

  const double start = now(CLOCK_MONOTONIC), cpuStart = now(CLOCK_PROCESS_CPUTIME_ID);
  long frames = 0;
  while (now(CLOCK_MONOTONIC) - start < seconds) {
    renderer.beginFrame();
    for (const Mat4& world : worlds) renderer.drawMesh(projection, view, world, 0xFFFFFFFF, 1, quad);
    renderer.endFrame();
    ++frames;
  }
  // Lets the driver finish its queued work before the clocks are read for the last time.
  glFinish();
  std::printf("%ld %.6f %.6f\n", frames, now(CLOCK_MONOTONIC) - start, now(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
  destroyMeshComponent(quad);
  renderer.textureDrop(texture);
  delete texture;
  // The renderer is a local of main, so the registry must let go of its address before it is
  // destroyed on return.
  services().install<Renderer>(nullptr);
  return 0;
}
