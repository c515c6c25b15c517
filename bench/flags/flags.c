/* Sieve of Eratosthenes over 2,000,001 flags, repeated. Argument: passes. */
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>

#define LIMIT 2000000
/* Multiples of primes above the root are already marked. */
#define ROOT 1414
static bool composite[LIMIT + 1];

int main(int argc, char** argv) {
  int passes = argc > 1 ? atoi(argv[1]) : 1;
  long long total = 0;
  for (int p = 0; p < passes; p++) {
    for (int i = 0; i <= LIMIT; i++) composite[i] = false;
    int count = 0;
    for (int i = 2; i <= LIMIT; i++) {
      if (!composite[i]) {
        count++;
        if (i <= ROOT)
          for (int j = i * i; j <= LIMIT; j += i) composite[j] = true;
      }
    }
    total += count;
  }
  printf("flags %lld\n", total);
  return 0;
}
