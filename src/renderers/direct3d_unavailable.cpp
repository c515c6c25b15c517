/*
 * Answers the Direct3D 10 query without loading anything, logging at each call.
 */
#include "renderers/direct3d_unavailable.h"

#include "support/log.h"

namespace quarix {

bool isDirectX10Available() {
  logPrintf(kLogError, "%s", "Unable to load d3d10.dll.");
  return false;
}

}  // namespace quarix
