/* The loop nest of toplevel/ in a function of its own, outer iterations
 * given, 3,000 inner ones each. Argument: outer iterations. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static int64_t nest(int n) {
  int64_t acc = 0;
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < 3000; j++) acc += (i * j) % 7 + (i + j) % 3;
  }
  return acc;
}

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 1000;
  printf("nested %lld\n", (long long)nest(n));
  return 0;
}
