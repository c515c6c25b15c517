// The engine's own CPU time per frame for the sprite scene, without the GL
// driver: sprites.q loaded into a layer as the engine loads it, then each
// frame one main-loop turn (the script's on_tick moving every sprite) and
// one render walk drawing into the renderers' state cache, which does
// everything the OpenGL renderer does before it calls GL.
//   bench_scene_walk SCRIPT ARGUMENT [BLOCKS [FRAMES]]
// prints one line per block of frames: "cpu_ms_per_frame wall_ms_per_frame
// triangles_per_frame", the last the triangles handed to the GL side (so a
// scene that drew nothing shows). bench/models/run walks its script too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gc/gc.h>

#include "host/engine_natives.h"
#include "host/layer_turn.h"
#include "host/process_records.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "renderers/null/null_renderer.h"
#include "renderers/null/quad_batch.h"
#include "renderers/texture.h"
#include "scene3d/records/mesh_component.h"
#include "support/frame_clock.h"
#include "support/memory.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"
#include "support/thread_slots.h"

namespace {

using namespace quarix;

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The state cache with textures that accept their pixels, so that the
// pictures draw as they do on a window.
class StateCacheRenderer : public NullRenderer {
public:
  StateCacheRenderer() : NullRenderer(nullptr) {
    viewportX1 = 800;
    viewportY1 = 600;
  }
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    return new Texture(format, flags, width, height);
  }
  int textureDrop(Texture*) override { return 0; }
  int textureUpdateRect(Texture*, int32_t, int32_t, int32_t, int32_t, const void*) override { return 0; }
  int32_t maxTextureSize() override { return 4096; }
  int drawMeshComponent(MeshComponent* component) override {
    if (component != nullptr) triangles += component->indexCount / 3;
    return 0;
  }
  void drawBatch(const QuadBatch& batch) override { triangles += batch.indexCount() / 3; }

  int64_t triangles = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_scene_walk SCRIPT ARGUMENT [BLOCKS [FRAMES]]\n");
    return 2;
  }
  const int blocks = argc > 3 ? std::atoi(argv[3]) : 5;
  const int frames = argc > 4 ? std::atoi(argv[4]) : 20;
  initThreadSlots();
  gcInit();
  QuarixContext& context = createContext();
  installBuiltinNatives();
  initProcessRecords(context);
  context.arguments = {utf8StringToWide(argv[1]), utf8StringToWide(argv[2])};

  StateCacheRenderer renderer;
  services().install<Renderer>(&renderer);
  context.renderer = &renderer;

  ManualFrameTimeSource time;
  auto* layer = new Layer();
  appendRootLayer(layer);
  layer->frameClock().setTimeSource(time);
  layer->setFrameRate(0);
  if (layer->load(utf8StringToWide(argv[1]), false) != 0) {
    std::fprintf(stderr, "bench_scene_walk: %s did not load\n", argv[1]);
    return 1;
  }
  layer->resume();
  layer->postLoad(nullptr);

  const auto frame = [&] {
    // Less than the script's one-second warm-up in all: it never ends itself.
    time.advanceNanoseconds(100000);
    runLayerTurn(*layer, 0);
    layer->renderTree(nullptr, true, true);
    renderer.flush();  // the frame's end draws what is still gathered
    // As the main loop does after drawing: the next turn runs on_tick.
    layer->postTick();
    runTurnFinalizers();
  };
  for (int i = 0; i < 3; ++i) frame();
  for (int b = 0; b < blocks; ++b) {
    const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const double wall = seconds(CLOCK_MONOTONIC);
    renderer.triangles = 0;
    for (int i = 0; i < frames; ++i) frame();
    std::printf("%.3f %.3f %lld\n", 1000 * (seconds(CLOCK_THREAD_CPUTIME_ID) - cpu) / frames,
                1000 * (seconds(CLOCK_MONOTONIC) - wall) / frames, static_cast<long long>(renderer.triangles / frames));
    std::fflush(stdout);
  }
  return 0;
}
