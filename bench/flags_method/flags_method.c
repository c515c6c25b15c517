/* The sieve of flags/, in a function of its own. The argument is not
   used. */
#include <stdbool.h>
#include <stdio.h>

#define LIMIT 2000000
/* Multiples of primes above the root are already marked. */
#define ROOT 1414
static bool composite[LIMIT + 1];

static int sieve(void) {
  for (int i = 0; i <= LIMIT; i++) composite[i] = false;
  int count = 0;
  for (int i = 2; i <= LIMIT; i++) {
    if (!composite[i]) {
      count++;
      if (i <= ROOT)
        for (int j = i * i; j <= LIMIT; j += i) composite[j] = true;
    }
  }
  return count;
}

int main(void) {
  printf("flags %d\n", sieve());
  return 0;
}
