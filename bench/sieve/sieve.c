/* Sieve of Eratosthenes over an array of flags, repeated. Argument: passes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define LIMIT 1000000
/* Multiples of primes above the root are already marked. */
#define ROOT 1000
static uint8_t composite[LIMIT + 1];

static int sieve(void) {
  for (int i = 0; i <= LIMIT; i++) composite[i] = 0;
  int count = 0;
  for (int i = 2; i <= LIMIT; i++) {
    if (composite[i] == 0) {
      count++;
      if (i <= ROOT)
        for (int j = i * i; j <= LIMIT; j += i) composite[j] = 1;
    }
  }
  return count;
}

int main(int argc, char** argv) {
  int passes = argc > 1 ? atoi(argv[1]) : 10;
  long long total = 0;
  for (int p = 0; p < passes; p++) total += sieve();
  printf("sieve %lld\n", total);
  return 0;
}
