// Drawing geometry through the OpenGL renderer on a window of the
// benchmark's own (under Xvfb with llvmpipe): what a frame costs when a
// model is rebuilt and drawn every frame, and when many unchanged
// components are drawn from their buffer objects.
#include <cstdio>
#include <memory>
#include <vector>

#include "../tools/bench_window.h"
#include "geometry_cases.h"
#include "objects/values/matrix_ops.h"
#include "renderers/opengl/opengl_renderer.h"
#include "scene3d/model_builder.h"
#include "support/service_registry.h"

namespace quarix::bench {
namespace {

constexpr int kWindowSize = 256;
constexpr int kBuiltTriangles = 100000;
constexpr int kStaticComponents = 1000;

Mat4 identity() {
  Mat4 m{};
  mat4::setIdentity(m);
  return m;
}

// The window, the renderer and a camera looking at the xy plane from +z: a
// view that is not the identity, so components are drawn one by one from
// their buffers, as a camera's scene is, never gathered into 2-D batches.
class Drawing {
public:
  bool open() {
    window_ = std::make_unique<BenchWindow>(kWindowSize);
    if (!window_->opened()) {
      std::fprintf(stderr, "bench_geometry: the drawing cases need an X display (run under scripts/with-display.sh)\n");
      return false;
    }
    RendererSwitches switches;
    renderer_ = std::make_unique<OpenGLRenderer>(window_.get(), switches);
    if (!renderer_->isReady()) {
      std::fprintf(stderr, "bench_geometry: no OpenGL context\n");
      return false;
    }
    services().install<Renderer>(renderer_.get());
    renderer_->presentAndShow();
    renderer_->setViewport(0, 0, kWindowSize, kWindowSize);
    mat4::setFrustum(projection_, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 2000.0f);
    mat4::setLookAt(view_, {400.0f, 400.0f, 420.0f}, {400.0f, 400.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    return true;
  }
  ~Drawing() {
    if (renderer_ != nullptr) services().install<Renderer>(nullptr);
  }
  // Draws every component of the model at `world`.
  void draw(const Model& model, Mat4& world) {
    for (MeshComponent* component : model.components)
      renderer_->drawMesh(projection_, view_, world, 0xFFFFFFFFu, 1, component);
  }
  OpenGLRenderer& renderer() { return *renderer_; }

private:
  std::unique_ptr<BenchWindow> window_;
  std::unique_ptr<OpenGLRenderer> renderer_;
  Mat4 projection_ = identity();
  Mat4 view_ = identity();
};

// A model rebuilt through ModelBuilder every frame, as a changing text or
// shape is, then drawn: building, uploading and drawing together.
class DrawBuilt final : public GeometryCase {
public:
  bool setUp() override { return drawing_.open(); }
  uint64_t frame(uint64_t frameNumber, uint64_t& checksum) override {
    ModelBuilder builder;
    builder.mode = kBuildTriangles;
    const float shift = static_cast<float>(frameNumber % 7) * 0.125f;
    for (int t = 0; t < kBuiltTriangles; ++t) {
      const float x = static_cast<float>(t % 400) * 2.0f + shift, y = static_cast<float>(t / 400) * 2.0f;
      builder.vertex({x, y, 0.0f}, {0.0f, 0.0f});
      builder.vertex({x + 1.0f, y, 0.0f}, {1.0f, 0.0f});
      builder.vertex({x + 1.0f, y + 1.0f, 0.0f}, {1.0f, 1.0f});
    }
    builder.commit();
    OpenGLRenderer& renderer = drawing_.renderer();
    renderer.beginFrame();
    Mat4 world = identity();
    drawing_.draw(builder, world);
    const int32_t drawn = renderer.primitiveCount;
    renderer.endFrame();
    checksum = checksum * 1000003 + static_cast<uint64_t>(drawn) + builder.components.size();
    return static_cast<uint64_t>(drawn);
  }

private:
  Drawing drawing_;
};

// Many small components built once and drawn every frame, each with its
// own world matrix: after the first frame none of them is uploaded again.
// Marked static (as the static model objects mark theirs), their arrays are
// not even looked at; unmarked, each draw fingerprints them first.
class DrawStatic final : public GeometryCase {
public:
  DrawStatic(const char* name, bool markedStatic) : name_(name), markedStatic_(markedStatic) {}
  bool setUp() override {
    if (!drawing_.open()) return false;
    for (int c = 0; c < kStaticComponents; ++c) {
      auto model = std::make_unique<ModelBuilder>();
      model->beginQuads();
      // A small box of six faces: twelve triangles.
      static constexpr float kFaces[6][4][3] = {
          {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}},
          {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}},
          {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
      for (const auto& face : kFaces) {
        for (const auto& corner : face) model->vertex({corner[0] * 8, corner[1] * 8, corner[2] * 8}, {0, 0});
      }
      model->commit();
      for (MeshComponent* component : model->components) component->staticBuffers = markedStatic_;
      Mat4 world = identity();
      world.m[12] = static_cast<float>((c % 40) * 20);
      world.m[13] = static_cast<float>((c / 40) * 32);
      world.identity = false;
      worlds_.push_back(world);
      models_.push_back(std::move(model));
    }
    return true;
  }
  ~DrawStatic() override {
    if (firstFrameUploads_ >= 0)
      std::printf("%s: %llu mesh uploads in the first frame, %llu in the frames after it\n", name_,
                  static_cast<unsigned long long>(firstFrameUploads_),
                  static_cast<unsigned long long>(drawing_.renderer().meshUploads() -
                                                  static_cast<uint64_t>(firstFrameUploads_)));
  }
  uint64_t frame(uint64_t, uint64_t& checksum) override {
    OpenGLRenderer& renderer = drawing_.renderer();
    renderer.beginFrame();
    for (size_t c = 0; c < models_.size(); ++c) drawing_.draw(*models_[c], worlds_[c]);
    const int32_t drawn = renderer.primitiveCount;
    renderer.endFrame();
    if (firstFrameUploads_ < 0) firstFrameUploads_ = static_cast<int64_t>(renderer.meshUploads());
    checksum = checksum * 1000003 + static_cast<uint64_t>(drawn);
    return static_cast<uint64_t>(drawn);
  }

private:
  const char* name_;
  bool markedStatic_;
  Drawing drawing_;
  std::vector<std::unique_ptr<ModelBuilder>> models_;
  std::vector<Mat4> worlds_;
  int64_t firstFrameUploads_ = -1;
};

}  // namespace

std::unique_ptr<GeometryCase> makeDrawBuilt() { return std::make_unique<DrawBuilt>(); }
std::unique_ptr<GeometryCase> makeDrawStatic() { return std::make_unique<DrawStatic>("draw_static", true); }
std::unique_ptr<GeometryCase> makeDrawUnchanged() {
  return std::make_unique<DrawStatic>("draw_unchanged", false);
}

}  // namespace quarix::bench
