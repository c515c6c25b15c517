/* Method calls on an object in a loop: a call for a value, then one that
 * updates a member. Argument: iterations. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct {
  int64_t total;
  int step;
} Counter;

static int scaled(const Counter* c, int x) { return x * c->step + 1; }
static void add(Counter* c, int x) { c->total += x; }

static int64_t run(Counter* c, int n) {
  for (int i = 0; i < n; i++) add(c, scaled(c, i % 100));
  return c->total;
}

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  Counter counter = {0, 3};
  printf("methods %lld\n", (long long)run(&counter, n));
  return 0;
}
