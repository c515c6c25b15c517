#pragma once
// The runtime host's side of the "layer" class: loads contained layers.

namespace quarix {

// Installs the contained-layer service; run once at start-up.
void installContainedLayers();

}  // namespace quarix
