/*
 * Start-up runs here in one straight pass: a local table of native addresses is filled and handed
 * over, then each subsystem's own install function is called in turn.
 */
#include "host/engine_natives.h"

#include "compiler/binding/builtin_natives.h"
#include "host/contained_layers.h"
#include "host/effect_shading.h"
#include "host/layer_system_environment.h"
#include "host/quarix_layer.h"
#include "objects/core/map_support.h"
#include "objects/runtime_declarer.h"
#include "pictures/model_texture_release.h"
#include "pictures/picture_textures.h"
#include "scene/native_window.h"
#include "web/native_browser_capture.h"

namespace quarix {

void installBuiltinNatives() {
  BuiltinNatives natives;
  natives.mapLength = nativeAddress(&mapLength);
  natives.mapClear = nativeAddress(&mapClear);
  natives.mapKeys = nativeAddress(&mapKeys);
  natives.mapValues = nativeAddress(&mapValues);
  natives.i32Index = nativeAddress(&i32Index);
  natives.strIndex = nativeAddress(&strIndex);
  natives.i32IndexCreate = nativeAddress(&i32IndexCreate);
  natives.strIndexCreate = nativeAddress(&strIndexCreate);
  // The collector's natives go into the same local table, so this has to come before
  // setBuiltinNatives; an address filled in later would miss the hand-over.
  addCollectorNatives(natives);
  setBuiltinNatives(natives);
  Layer::installRuntimeHooks();
  installLayerSystemEnvironment();
  installContainedLayers();
  installEffectShading();
  installModelTextureRelease();
  installPictureTextures();
  installNativeWindowHost();
  installNativeBrowserPixels();
}

}  // namespace quarix
