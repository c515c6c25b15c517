#pragma once
// How large a batch's texels come out on the screen. A triangle whose
// texels are each at least a pixel wide and high is magnified (or drawn one
// to one): the rasteriser samples the base level with the linear filter
// whatever the minification filter says, so a batch with no triangle that
// shrinks its texels can name that filter and spare every fragment the
// level-of-detail work of a mipmapped one.

#include "objects/values/value_types.h"

namespace quarix {

class QuadBatch;

// Whether some triangle of `batch` shows more than one texel per pixel in
// x or y: positions through `projection` (which must keep w at 1, else the
// answer is yes) onto a viewport of `viewportWidth` × `viewportHeight`
// pixels, texture coordinates onto a texture of `textureWidth` ×
// `textureHeight` texels. Triangles without area on the screen make no
// fragments and are not looked at; anything not finite counts as shrinking.
bool batchShrinksTexels(const QuadBatch& batch, const Mat4& projection, float viewportWidth, float viewportHeight,
                        float textureWidth, float textureHeight);

}  // namespace quarix
