/* Writes one 2048 x 2048 binary PPM to standard output: smooth waves whose
 * frequencies depend on the seed, with a little hashed grain, so that the
 * JPEG made from it costs what a photograph of that size costs to decode.
 *   large_picture SEED > picture.ppm */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

enum { kSide = 2048 };

static unsigned grain(unsigned x, unsigned y, unsigned seed) {
  unsigned h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (h ^ (h >> 16)) & 15u;
}

static unsigned char clampByte(double value) {
  return value < 0 ? 0 : value > 255 ? 255 : (unsigned char)value;
}

int main(int argc, char** argv) {
  const unsigned seed = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 1u;
  const double fx = 0.004 + 0.0007 * (seed % 7), fy = 0.003 + 0.0005 * (seed % 5);
  static unsigned char row[kSide * 3];
  printf("P6\n%d %d\n255\n", kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double a = sin(x * fx + seed) * cos(y * fy), b = sin((x + y) * fy * 1.7 + seed * 0.5);
      const double g = (double)grain((unsigned)x, (unsigned)y, seed) - 8.0;
      row[x * 3 + 0] = clampByte(128 + 100 * a + g);
      row[x * 3 + 1] = clampByte(128 + 90 * b + g);
      row[x * 3 + 2] = clampByte(128 + 80 * a * b + g);
    }
    fwrite(row, 1, sizeof row, stdout);
  }
  return 0;
}
