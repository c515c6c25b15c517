/* Nested integer loops with arithmetic. Argument: n (n * n inner passes). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static int64_t loops(int n) {
  int64_t acc = 0;
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) acc += (i * j) % 13 + i - 2 * j;
    acc = acc % 1000000007;
  }
  return acc;
}

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 1000;
  printf("loops %lld\n", (long long)loops(n));
  return 0;
}
