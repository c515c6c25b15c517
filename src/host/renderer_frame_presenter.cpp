#include "host/renderer_frame_presenter.h"

#include <memory>

#include "objects/values/matrix_ops.h"
#include "renderers/renderer.h"
#include "scene3d/mesh_components.h"
#include "support/service_registry.h"
#include "window/frame_presenter.h"

namespace quarix {
namespace {

class RendererFramePresenter : public FramePresenter {
public:
  explicit RendererFramePresenter(Renderer& renderer) : renderer_(renderer) {}
  ~RendererFramePresenter() override {
    if (quad_ != nullptr) destroyMeshComponent(quad_);
  }

  int32_t presentAndShow() override { return renderer_.presentAndShow(); }
  int32_t beginFrame() override { return renderer_.beginFrame(); }
  int32_t endFrame() override { return renderer_.endFrame(); }
  // The 2-D projection is built from the viewport, so both follow the
  // window in the turn that reports its new size.
  void resize(int32_t width, int32_t height) override {
    renderer_.setViewport(0, 0, width, height);
    renderer_.onWindowResized();
  }
  void setClearColor(uint32_t color) override { renderer_.setClearColor(color); }

  // The quad covers the whole window in clip space (all three matrices are
  // identities), near the far plane so the scene draws over it.
  void drawBackgroundQuad(uint32_t top, uint32_t bottom) override {
    if (quad_ == nullptr) quad_ = makeQuad();
    if (quad_ == nullptr) return;
    const uint32_t topColor = renderer_.toNativeColor(top);
    const uint32_t bottomColor = renderer_.toNativeColor(bottom);
    quad_->vertices[0].diffuse = quad_->vertices[1].diffuse = topColor;
    quad_->vertices[2].diffuse = quad_->vertices[3].diffuse = bottomColor;
    Mat4 identity;
    mat4::setIdentity(identity);
    renderer_.drawMesh(identity, identity, identity, 0xFFFFFFFFu, 0, quad_);
  }

private:
  static MeshComponent* makeQuad() {
    MeshComponent* quad = createMeshComponent(kPrimitiveTriangleStrip, 4, 4);
    if (quad == nullptr) return nullptr;
    // Unlit and outside the depth buffer: the vertex colours as they are,
    // behind whatever the frame draws next.
    quad->material.diffuse = 0xFFFFFFFFu;
    quad->material.lighting = false;
    quad->material.zbuffer = false;
    quad->material.zwriteEnable = false;
    quad->material.backfaceCulling = false;
    static constexpr float kCorners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
      quad->vertices[i].position = Vec3{kCorners[i][0], kCorners[i][1], 0.9f};
      quad->indices[i] = static_cast<uint16_t>(i);
    }
    return quad;
  }

  Renderer& renderer_;
  MeshComponent* quad_ = nullptr;
};

}  // namespace

void installRendererFramePresenter(Renderer* renderer) {
  static std::unique_ptr<RendererFramePresenter> presenter;
  services().install<FramePresenter>(nullptr);
  presenter.reset(renderer != nullptr ? new RendererFramePresenter(*renderer) : nullptr);
  services().install<FramePresenter>(presenter.get());
}

}  // namespace quarix
