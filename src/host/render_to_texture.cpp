#include "host/render_to_texture.h"

#include "host/quarix_layer.h"
#include "support/log.h"

namespace quarix {

int32_t renderToTexture2d(const ScriptObject* object) {
  if (object == nullptr || object->layer == nullptr) {
    logPrintf(kLogError, "renderToTexture2d: no object, or the object belongs to no layer.");
    return -1;
  }
  static_cast<Layer*>(object->layer)->renderTree(object, true, true);
  return 0;
}

}  // namespace quarix
