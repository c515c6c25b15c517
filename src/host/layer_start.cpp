// Starting a loaded program: hand its module to the JIT, fill PROGRAM, run
// "on_init", then "main".
#include <strings.h>

#include "host/guarded_call.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/record_members.h"
#include "host/renderer_frame_presenter.h"
#include "host/renderer_services.h"
#include "host/window_host.h"
#include "objects/core/map_support.h"
#include "objects/core/rt_gc.h"
#include "objects/system/system_record.h"
#include "renderers/opengl/opengl_renderer.h"
#include "window/script/window_record.h"
#include "support/log.h"
#include "script/script_string.h"

namespace quarix {
namespace {

void storeString(void* slot, const std::u16string& text) {
  if (slot != nullptr) *static_cast<ScriptString**>(slot) = scriptStringFromWide(text);
}

// The renderer options a windowed start knows; the renderer itself is
// chosen by the renderer library once the window exists.
bool isKnownRenderer(const std::string& option) {
  static constexpr const char* kKnown[] = {"auto", "opengl", "dx9", "directx9", "dx10", "directx10"};
  for (const char* known : kKnown) {
    if (strcasecmp(option.c_str(), known) == 0) return true;
  }
  return false;
}

// The window comes before the renderer, made from what "on_init" left in
// WINDOW and SYSTEM.
int startWindow() {
  QuarixContext& context = quarixContext();
  if (!isKnownRenderer(context.rendererOption)) {
    logPrintf(kLogError, "renderer '%s' is not known.", context.rendererOption.c_str());
    return -1;
  }
  context.renderer = nullptr;
  WindowManager* window = openWindow();
  if (window == nullptr) return -1;
  Renderer* renderer = makeWindowRenderer(context, *window);
  if (renderer == nullptr) return -1;
  installRendererFramePresenter(renderer);
  auto* record = static_cast<WindowRecord*>(context.windowRecord);
  // What "on_init" set as WINDOW's colour was only kept until now.
  if (record != nullptr) windowOnSetColor(record);
  // WINDOW's "renderer" names the back end and the driver.
  if (auto* opengl = dynamic_cast<OpenGLRenderer*>(renderer); opengl != nullptr && record != nullptr) {
    record->renderer = scriptStringFromStdString(opengl->rendererText());
  }
  return 0;
}

}  // namespace

void Layer::fillProgramRecord() {
  const QuarixContext& context = quarixContext();
  storeString(memberAddress(*this, programRecord_, kClassProgram, "exe"), context.programPath);
  storeString(memberAddress(*this, programRecord_, kClassProgram, "working_directory"), context.workingDirectory);
  auto** args = static_cast<MapHandle**>(memberAddress(*this, programRecord_, kClassProgram, "args"));
  if (args == nullptr) return;
  for (size_t i = 0; i < context.arguments.size(); ++i) {
    void* cell = i32IndexCreate(args, kTypeString, static_cast<int32_t>(i));
    if (cell != nullptr) *static_cast<ScriptString**>(cell) = scriptStringFromWide(context.arguments[i]);
  }
}

int Layer::startProgram(bool windowed, std::optional<CollectionPause>& compiling) {
  programTracker_ = submitModuleKeepingOriginal();
  if (!programTracker_) {
    logPrintf(kLogError, "%s", "the compiled program could not be made machine code.");
    return -1;
  }
  void* main = lookupSymbol("main__i__v");
  if (main == nullptr) {
    logPrintf(kLogError, "%s", "the program has no entry function 'main__i__v'.");
    return -1;
  }
  compiling.reset();
  makeRunning();
  fillProgramRecord();
  runEntryGuarded(lookupSymbol("on_init__v__v"), "on_init__v__v");
  const auto* system = static_cast<const SystemRecord*>(quarixContext().systemRecord);
  if (system != nullptr && system->tuning.startWithGcDisabled) gcDisableNative();
  if (windowed && startWindow() < 0) return -1;
  runEntryGuarded(main, "main__i__v");
  scriptEntry_.reset();
  return 0;
}

}  // namespace quarix
