#include "host/layer_turn.h"

#include "host/quarix_layer.h"
#include "support/memory.h"

namespace quarix {

bool runLayerTurn(Layer& layer, int32_t frameRate) {
  if (!layer.active) return false;
  if (layer.tickFrame()) return false;
  layer.updateTweens();
  layer.update3dObjects(nullptr);
  layer.dispatchEvents();
  layer.fireTimers();
  layer.setFrameRate(frameRate);
  return true;
}

int runTurnFinalizers() { return gcRunFinalizers(); }

}  // namespace quarix
