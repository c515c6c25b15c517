/*
 * Connects renderers to the host in both directions. Renderers read program settings through an
 * environment object backed by the context, while the context and the service registry receive a
 * plain pointer to the renderer made here. Ownership of that renderer stays in a function-local
 * static.
 */
#include "host/renderer_services.h"

#include <memory>

#include "host/quarix_context.h"
#include "objects/system/system_record.h"
#include "renderers/renderer.h"
#include "renderers/renderer_choice.h"
#include "renderers/renderer_environment.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Looks up the system record on every call, so a changed setting shows at the next read. While the
// context has no record, mipmapping is on, both debug displays are off and the base class supplies
// the debug colour.
class ContextRendererEnvironment : public RendererEnvironment {
public:
  explicit ContextRendererEnvironment(QuarixContext& context) : context_(context) {}
  bool useMipmapping() const override { return system() ? system()->tuning.useMipmapping : true; }
  bool showWireframe() const override { return system() ? system()->showWireframe : false; }
  bool showBoundingRectangle() const override { return system() ? system()->showBoundingRectangle : false; }
  uint32_t debugColor() const override { return system() ? system()->debugColor : RendererEnvironment::debugColor(); }
  int intern(const std::string& name) override { return context_.intern(name); }

private:
  const SystemRecord* system() const { return static_cast<const SystemRecord*>(context_.systemRecord); }
  QuarixContext& context_;
};

}  // namespace

void installRendererEnvironment(QuarixContext& context) {
  // Constructed on the first call only: later calls install the same object, still bound to the
  // first context.
  static ContextRendererEnvironment environment(context);
  services().install<RendererEnvironment>(&environment);
}

Renderer* makeWindowRenderer(QuarixContext& context, WindowManager& windowManager) {
  // One windowed load per process: the renderer lives until the process ends.
  static std::unique_ptr<Renderer> made;
  RendererSwitches switches{context.vsync, context.fsaa};
  RendererFlags flags;
  std::unique_ptr<Renderer> renderer =
      createRenderer(rendererKindOf(context.rendererOption), windowManager, switches, flags);
  // Returning here leaves the context's switches, flags and renderer as they were.
  if (!renderer) return nullptr;
  // The switches started as the context's requests; copying them back records the values held
  // after creation.
  context.vsync = switches.vsync;
  context.fsaa = switches.fsaa;
  context.flags.set(PlatformFlag::OpenGl, flags.opengl);
  context.flags.set(PlatformFlag::DirectX9, flags.directx9);
  context.flags.set(PlatformFlag::DirectX10, flags.directx10);
  made = std::move(renderer);
  context.renderer = made.get();
  services().install<Renderer>(made.get());
  return made.get();
}

}  // namespace quarix
