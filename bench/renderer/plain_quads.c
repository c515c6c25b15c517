/* The renderer benchmark's scene drawn with plain GL calls: N textured
   quads, each with its own model-view matrix, through client arrays and
   glDrawElements, the same calls the state cache makes per draw once
   nothing else changes.
     plain_quads QUADS SECONDS
   prints: frames, seconds, CPU seconds. */
#include <stdlib.h>

#include "../tools/plain_gl_window.h"

/* Measures how many frames of separately positioned quads plain GL can draw in a given time. Setup
   builds one quad, one 2 x 2 texture and a table of matrices; the timed loop then repeats the
   pointer, matrix and draw calls for each quad and swaps once per frame. Vertices, indices and
   matrices stay in this program's memory, so they must remain alive until the last draw. */
int main(int argc, char** argv) {
  const int quads = argc > 1 ? atoi(argv[1]) : 1000;
  const double seconds = argc > 2 ? atof(argv[2]) : 2.0;
  const int size = 256;
  PlainWindow plain;
  if (open_plain_window(&plain, "plain_quads", size, size) != 0) return 1;

  Vertex vertices[4];
  memset(vertices, 0, sizeof vertices);
  const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    vertices[i].position[0] = corners[i][0] * 4.0f;
    vertices[i].position[1] = corners[i][1] * 4.0f;
    vertices[i].texcoord[0] = corners[i][0];
    vertices[i].texcoord[1] = corners[i][1];
    vertices[i].normal[2] = 1.0f;
    vertices[i].color = 0xFFFFFFFFu;
  }
  /* Two triangles share the diagonal from corner 0 to corner 3, both wound counter-clockwise. */
  const unsigned short indices[6] = {0, 1, 3, 0, 3, 2};
  unsigned int pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  /* The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would be
     incomplete and would not be applied. */
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, size, size);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, size, 0, size, -1, 1);
  /* Stays the current matrix mode from here on, so each glLoadMatrixf in the loop replaces the
     model-view matrix and not the projection. */
  glMatrixMode(GL_MODELVIEW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);

  float* matrices = malloc(sizeof(float) * 16 * (size_t)quads);
  for (int q = 0; q < quads; ++q) {
    float* m = matrices + 16 * q;
    memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    /* Elements 12 and 13 are the translation of a column-major matrix. The remainder by 252 keeps
       a quad 4 units wide inside the window: quad 40 lands at x = 280 % 252 = 28, y = 520 % 252 =
       16. */
    m[12] = (float)((q * 7) % (size - 4));
    m[13] = (float)((q * 13) % (size - 4));
  }
  const char* base = (const char*)vertices;
  const double start = now(CLOCK_MONOTONIC), cpuStart = now(CLOCK_PROCESS_CPUTIME_ID);
  long frames = 0;
  while (now(CLOCK_MONOTONIC) - start < seconds) {
    glClear(GL_COLOR_BUFFER_BIT);
    for (int q = 0; q < quads; ++q) {
      glVertexPointer(3, GL_FLOAT, sizeof(Vertex), base);
      /* The offsets 12, 20 and 56 are written out by hand, so they must follow any change to
         Vertex's layout. */
      glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), base + 12);
      glNormalPointer(GL_FLOAT, sizeof(Vertex), base + 20);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), base + 56);
      glLoadMatrixf(matrices + 16 * q);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    }
    glXSwapBuffers(plain.display, plain.window);
    ++frames;
  }
  /* Waits for the queued drawing, so the time printed covers all the frames counted. */
  glFinish();
  printf("%ld %.6f %.6f\n", frames, now(CLOCK_MONOTONIC) - start, now(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
  free(matrices);
  close_plain_window(&plain);
  return 0;
}
