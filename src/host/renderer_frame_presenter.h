#pragma once
// The main loop's frame operations served by the context's renderer.

namespace quarix {

class Renderer;

// Installs the renderer as the main loop's frame presenter (null removes it).
void installRendererFramePresenter(Renderer* renderer);

}  // namespace quarix
