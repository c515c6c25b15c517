#pragma once
// What effects need of the runtime host: a new shader for the renderer in
// use, and which renderer that is. Without it installed effects have no
// shader and hand nothing over.

namespace quarix {

class Shader;

// The renderer whose shading language the techniques are matched against.
enum class ShadingRenderer { none, openGl, direct3d9, direct3d10 };

class EffectShading {
public:
  virtual ~EffectShading() = default;
  // Null when the renderer in use has no shaders.
  virtual Shader* createShader() = 0;
  virtual ShadingRenderer activeRenderer() = 0;
};

}  // namespace quarix
