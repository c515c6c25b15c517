/* The static models scene drawn with plain GL calls, the GL driver's limit
   for it: 200 instances of one 10,000-triangle grid (the grid that
   bench/models/run writes as grid.obj for the engine) from one vertex and
   one index buffer, under a directional light, on an 800 x 600 window with
   the engine camera's default projection (30 degrees, eye 20 units back).
     plain_models SECONDS
   After one second of warm-up it counts the frames of SECONDS and prints:
   frames, seconds, process CPU seconds. */
#define GL_GLEXT_PROTOTYPES
#include <math.h>
#include <stdlib.h>

#include "../tools/plain_gl_window.h"
#include <GL/glext.h>

enum { kColumns = 50, kRows = 100, kInstances = 200, kInstanceColumns = 20 };

static void draw_frame(GLsizei index_count) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int i = 0; i < kInstances; ++i) {
    glPushMatrix();
    glTranslatef((float)(i % kInstanceColumns - 9.5) * 0.7f, (float)(i / kInstanceColumns - 4.5) * 0.7f, 0.0f);
    glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_SHORT, 0);
    glPopMatrix();
  }
}

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 3.0;
  const int width = 800, height = 600;
  PlainWindow plain;
  if (open_plain_window(&plain, "plain_models", width, height) != 0) return 1;

  /* Half a unit across, as grid.obj. */
  const int vertex_count = (kColumns + 1) * (kRows + 1);
  Vertex* vertices = calloc((size_t)vertex_count, sizeof(Vertex));
  for (int j = 0; j <= kRows; ++j) {
    for (int i = 0; i <= kColumns; ++i) {
      Vertex* v = &vertices[j * (kColumns + 1) + i];
      v->position[0] = -0.25f + 0.5f * (float)i / kColumns;
      v->position[1] = -0.25f + 0.5f * (float)j / kRows;
      v->normal[2] = 1.0f;
      v->color = 0xFFFFFFFFu;
    }
  }
  const GLsizei index_count = kColumns * kRows * 6;
  unsigned short* indices = malloc((size_t)index_count * sizeof *indices);
  unsigned short* out = indices;
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kColumns; ++i) {
      const unsigned short a = (unsigned short)(j * (kColumns + 1) + i), b = a + 1;
      const unsigned short c = (unsigned short)(a + kColumns + 1), d = c + 1;
      *out++ = a; *out++ = b; *out++ = d;
      *out++ = a; *out++ = d; *out++ = c;
    }
  }
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertex_count * (GLsizeiptr)sizeof(Vertex), vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, index_count * (GLsizeiptr)sizeof *indices, indices, GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), (const void*)offsetof(Vertex, position));
  glNormalPointer(GL_FLOAT, sizeof(Vertex), (const void*)offsetof(Vertex, normal));

  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  const double near = 0.1, top = near * tan(15.0 * M_PI / 180.0), right = top * width / height;
  glFrustum(-right, right, -top, top, near, 10000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float light_direction[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, light_direction);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glTranslatef(0.0f, 0.0f, -20.0f);
  glClearColor(0.0f, 0.0f, 0.5f, 1.0f);

  double start = now(CLOCK_MONOTONIC);
  while (now(CLOCK_MONOTONIC) - start < 1.0) {
    draw_frame(index_count);
    glXSwapBuffers(plain.display, plain.window);
  }
  /* Every frame is finished before the count ends: the last one too. */
  glFinish();
  int frames = 0;
  const double cpu = now(CLOCK_PROCESS_CPUTIME_ID);
  start = now(CLOCK_MONOTONIC);
  double elapsed = 0;
  while (elapsed < seconds || frames < 2) {
    draw_frame(index_count);
    glXSwapBuffers(plain.display, plain.window);
    ++frames;
    elapsed = now(CLOCK_MONOTONIC) - start;
  }
  glFinish();
  elapsed = now(CLOCK_MONOTONIC) - start;
  printf("%d %.3f %.3f\n", frames, elapsed, now(CLOCK_PROCESS_CPUTIME_ID) - cpu);
  free(indices);
  free(vertices);
  close_plain_window(&plain);
  return 0;
}
