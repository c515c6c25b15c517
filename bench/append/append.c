/* One string grown by appending: a letter, or every tenth time the counter,
 * appended; at 2,000 characters the text is searched and measured and
 * starts again. Argument: appends. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Index of the first occurrence of t in s, or -1. */
static long find(const char* s, const char* t) {
  const char* at = strstr(s, t);
  return at ? (long)(at - s) : -1;
}

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  long long check = 0;
  int pieces = 0;
  size_t capacity = 16, length = 0;
  char* s = malloc(capacity);
  s[0] = 0;
  for (int i = 0; i < n; i++) {
    char piece[16];
    int added = i % 10 == 0 ? snprintf(piece, sizeof piece, "%d", i) : snprintf(piece, sizeof piece, "%c", 97 + i % 26);
    while (length + added + 1 > capacity) {
      capacity *= 2;
      s = realloc(s, capacity);
    }
    memcpy(s + length, piece, added + 1);
    length += added;
    if (length >= 2000) {
      check += (long long)length + find(s, "za") + (unsigned char)s[pieces % 1000];
      pieces++;
      length = 0;
      s[0] = 0;
    }
  }
  printf("append %lld %d %zu\n", check, pieces, length);
  free(s);
  return 0;
}
