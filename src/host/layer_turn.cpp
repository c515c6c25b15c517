/*
 * Runs a layer's frame as a wait followed by an update, each of which can refuse.
 */
#include "host/layer_turn.h"

#include "host/quarix_layer.h"
#include "support/memory.h"

namespace quarix {

bool runLayerTurn(Layer& layer, int32_t frameRate) {
  return waitForLayerFrame(layer) && runLayerUpdate(layer, frameRate);
}

bool waitForLayerFrame(Layer& layer) {
  if (!layer.active) return false;
  layer.tickFrame();
  return true;
}

bool runLayerUpdate(Layer& layer, int32_t frameRate) {
  if (!layer.active || layer.isPaused()) return false;
  layer.updateTweens();
  layer.update3dObjects(nullptr);
  layer.dispatchEvents();
  layer.fireTimers();
  // Comes last, so it replaces a rate that an event or timer of this pass gave the layer.
  layer.setFrameRate(frameRate);
  return true;
}

int runTurnFinalizers() { return gcRunFinalizers(); }

}  // namespace quarix
