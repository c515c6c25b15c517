/* An integer array filled by index, then summed. Argument: elements. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  int32_t* m = malloc(sizeof *m * (size_t)(n > 0 ? n : 1));
  for (int i = 0; i < n; i++) m[i] = i * 2;
  int64_t sum = 0;
  for (int i = 0; i < n; i++) sum += m[i];
  printf("fill %lld %d\n", (long long)sum, n);
  free(m);
  return 0;
}
