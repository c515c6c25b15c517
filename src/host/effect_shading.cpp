/*
 * Registers one process-wide object that creates shaders through the current context and reports
 * the renderer in use, answering nullptr or none while no context exists.
 */
#include "host/effect_shading.h"

#include "host/quarix_context.h"
#include "scene/effect_shading.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

class ContextEffectShading final : public EffectShading {
public:
  Shader* createShader() override { return hasQuarixContext() ? quarixContext().createShader() : nullptr; }
  ShadingRenderer activeRenderer() override {
    if (!hasQuarixContext()) return ShadingRenderer::none;
    const PlatformFlags& flags = quarixContext().flags;
    // The first flag set wins: OpenGl and DirectX9 together give openGl.
    if (flags.get(PlatformFlag::OpenGl)) return ShadingRenderer::openGl;
    if (flags.get(PlatformFlag::DirectX9)) return ShadingRenderer::direct3d9;
    if (flags.get(PlatformFlag::DirectX10)) return ShadingRenderer::direct3d10;
    return ShadingRenderer::none;
  }
};

}  // namespace

void installEffectShading() {
  // Static, because only its address is handed over.
  static ContextEffectShading shading;
  services().install<EffectShading>(&shading);
}

}  // namespace quarix
