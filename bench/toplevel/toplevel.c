/* One loop nest, outer iterations given, 3,000 inner ones each.
 * Argument: outer iterations. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 1000;
  int64_t acc = 0;
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < 3000; j++) acc += (i * j) % 7 + (i + j) % 3;
  }
  printf("toplevel %lld\n", (long long)acc);
  return 0;
}
