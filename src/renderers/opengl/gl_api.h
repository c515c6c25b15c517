#pragma once
// The OpenGL and GLX entry points, through GLEW (GLEW must come first).

#include <GL/glew.h>
#include <GL/glxew.h>
