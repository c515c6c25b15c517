#pragma once
// The minification filters of mipmapped textures: unit 0 (the picture)
// takes the nearest level and filters it linearly; the other units blend
// between the two nearest levels.

#include "renderers/opengl/gl_api.h"

namespace quarix {

inline constexpr GLint kBaseUnitMipmapFilter = GL_LINEAR_MIPMAP_NEAREST;
inline constexpr GLint kOtherUnitMipmapFilter = GL_NEAREST_MIPMAP_LINEAR;

}  // namespace quarix
