#include "host/application.h"

#include <cstdlib>
#include <strings.h>

#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "assets/file_cache.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

bool isWindowless(const std::string& renderer) {
  return strcasecmp(renderer.c_str(), "null") == 0 || strcasecmp(renderer.c_str(), "none") == 0;
}

}  // namespace

void runApplication() {
  QuarixContext& context = quarixContext();
  if (!isWindowless(context.rendererOption)) {
    logPrintf(kLogError, "%s", "no window system in this build: run with --renderer=null.");
    std::exit(255);
  }
  // Without a window the program runs inside the load; no main loop follows.
  Layer* layer = loadLayer(context.scriptPath, false);
  if (layer == nullptr) std::exit(255);
  layer->setName(wideStringToUtf8(baseName(context.scriptPath)));
  appendRootLayer(layer);
  stopAssetCacheThreads();
}

}  // namespace quarix
