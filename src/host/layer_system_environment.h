#pragma once
// What SYSTEM asks of the layers: the running layer's time and frame rate,
// and locale changes posted to every root layer.

namespace quarix {

// Installs the layers' environment for SYSTEM, once per process.
void installLayerSystemEnvironment();

}  // namespace quarix
