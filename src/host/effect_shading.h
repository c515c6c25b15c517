#pragma once
// The runtime host's side of effects: shaders from the context, and the
// renderer in use from its platform flags.

namespace quarix {

// Installs the effect-shading service; run once at start-up.
void installEffectShading();

}  // namespace quarix
