#include "renderers/direct3d_unavailable.h"

#include "support/log.h"

namespace quarix {

bool isDirectX10Available() {
  logPrintf(kLogError, "%s", "Unable to load d3d10.dll.");
  return false;
}

int32_t clearUnsupportedDecorations(int32_t decorations) {
  if ((decorations & kDecorationTransparent) == 0) return decorations;
  logPrintf(kLogInfo, "%s", "Clearing decoration_transparent, not supported.");
  return decorations & ~kDecorationTransparent;
}

}  // namespace quarix
