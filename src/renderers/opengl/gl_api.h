#pragma once
// The OpenGL and GLX entry points, through GLEW (GLEW must come first).
// GLEW's variables are read through looked-up pointers (glew_entries.h).

#include "renderers/opengl/glew_entries.h"

#include <GL/glew.h>
#include <GL/glxew.h>

#define glewExperimental (*::quarix::glewVariable<"glewExperimental", GLboolean>())
