/* What the plain-GL peers of the renderer benchmarks share: the vertex
   layout the engine's renderer sends, a clock, and a double-buffered GLX
   window with the engine's first framebuffer format (8 bits a colour, at
   least 1 alpha, 16 depth and 1 stencil bit), its context current. */
#ifndef PLAIN_GL_WINDOW_H
#define PLAIN_GL_WINDOW_H

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

typedef struct {
  float position[3], texcoord[2], normal[3], tangent[3], binormal[3];
  unsigned int color;
} Vertex;

typedef struct {
  Display* display;
  Window window;
  GLXContext context;
} PlainWindow;

static double now(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Returns 0 with the window mapped and its context current; otherwise
   prints why, naming `program`, and returns 1. */
static int open_plain_window(PlainWindow* out, const char* program, int width, int height) {
  memset(out, 0, sizeof *out);
  Display* display = XOpenDisplay(NULL);
  if (!display) { fprintf(stderr, "%s: no display\n", program); return 1; }
  int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                      GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                      GLX_ALPHA_SIZE, 1, GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 1, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
  if (!configs || count == 0) {
    fprintf(stderr, "%s: no configuration\n", program);
    XCloseDisplay(display);
    return 1;
  }
  XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0]);
  Window root = RootWindow(display, DefaultScreen(display));
  XSetWindowAttributes window_attributes;
  memset(&window_attributes, 0, sizeof window_attributes);
  window_attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  Window window = XCreateWindow(display, root, 0, 0, (unsigned)width, (unsigned)height, 0, visual->depth, InputOutput,
                                visual->visual, CWColormap | CWBorderPixel, &window_attributes);
  XMapWindow(display, window);
  GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, NULL, True);
  XFree(visual);
  XFree(configs);
  glXMakeContextCurrent(display, window, window, context);
  out->display = display;
  out->window = window;
  out->context = context;
  return 0;
}

static void close_plain_window(PlainWindow* plain) {
  glXMakeContextCurrent(plain->display, None, None, NULL);
  glXDestroyContext(plain->display, plain->context);
  XCloseDisplay(plain->display);
}

#endif
