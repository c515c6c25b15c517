#pragma once
// What the render walks need from the renderer and the window, read once per
// walk, and the drawing of one object's mesh components.

#include "renderers/renderer.h"
#include "scene/camera_math.h"
#include "scene/visobj_records.h"

namespace quarix {

struct RenderTarget {
  Renderer* renderer = nullptr;
  ScreenFrame frame;
  bool hasStencil = false;
};

RenderTarget currentRenderTarget();

// Loads the object's effect parameters and draws its mesh components with the
// matrices given, when its render callback says it draws.
void drawObject(Renderer& renderer, VisobjRecord& object, Mat4& projection, Mat4& view, Mat4& world);

}  // namespace quarix
