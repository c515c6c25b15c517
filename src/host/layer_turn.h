#pragma once
// One main-loop turn of a layer, the per-frame steps in the loop's order.
// The window manager's loop runs it for every layer in two halves, the
// window's pump between them; a frame-pump harness runs it whole to drive a
// windowless layer turn by turn.

#include <cstdint>

namespace quarix {

class Layer;

// For an active layer: tick its frame clock; unless the layer is paused,
// update its tweens and 3-D objects, drain its events, fire its timers and
// give its clock `frameRate` (0: free-running) for the next frame. A paused
// layer's clock is ticked too, so that the paused span is left out of its
// layer time when it resumes, rather than added at once. False when
// nothing but the tick ran.
bool runLayerTurn(Layer& layer, int32_t frameRate);

// The first half: an active layer's tick (waiting for its frame). False
// when the layer is inactive.
bool waitForLayerFrame(Layer& layer);

// The second half, once the frame was waited for: the update pass, unless
// the layer is inactive or paused by now (a script of another layer, or the
// pump between the halves, may have changed it). False when it did not run.
bool runLayerUpdate(Layer& layer, int32_t frameRate);

// What ends every turn of the loop on the window thread: the finalisers of
// the collected records run here, never on another thread. Returns how
// many ran.
int runTurnFinalizers();

}  // namespace quarix
