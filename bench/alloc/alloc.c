/* Allocation churn: small objects made one after another, the last 1024
 * kept in a ring, the evicted ones freed. Argument: objects. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define RING 1024

typedef struct {
  int64_t a, b;
} Cell;

static Cell* ring[RING];

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  long long check = 0;
  for (int i = 0; i < n; i++) {
    int slot = i % RING;
    free(ring[slot]);
    Cell* c = malloc(sizeof *c);
    c->a = i;
    c->b = i % 1000;
    ring[slot] = c;
    if (i >= 512) check += ring[(i + 512) % RING]->b;
  }
  printf("alloc %lld\n", check);
  return 0;
}
