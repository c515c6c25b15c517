/* The smallest program: the cost of starting and stopping. */
#include <stdio.h>

int main(void) {
  puts("empty 1");
  return 0;
}
