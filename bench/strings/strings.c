/* String building by concatenation, with search, replace, slices and case.
 * Argument: characters appended. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Index of the first occurrence of t in s, or -1. */
static long find(const char* s, const char* t) {
  const char* at = strstr(s, t);
  return at ? (long)(at - s) : -1;
}

/* Length of s with every "abc" replaced by "--". */
static size_t replacedLength(const char* s) {
  /* Each replacement turns three characters into two, so the result never outgrows the source:
     "xabcy" becomes "x--y", and the source's length plus the terminator is room enough. */
  char* out = malloc(strlen(s) + 1);
  size_t n = 0;
  for (const char* p = s; *p;) {
    if (strncmp(p, "abc", 3) == 0) {
      out[n++] = '-';
      out[n++] = '-';
      p += 3;
    } else {
      out[n++] = *p++;
    }
  }
  out[n] = 0;
  size_t length = strlen(out);
  free(out);
  return length;
}

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  long long check = 0;
  int pieces = 0;
  size_t capacity = 64, length = 0;
  char* s = malloc(capacity);
  s[0] = 0;
  for (int i = 0; i < n; i++) {
    char piece[16];
    int added = snprintf(piece, sizeof piece, "%c", 97 + i % 26);
    if (i % 7 == 0) added += snprintf(piece + added, sizeof piece - added, "%d", i);
    /* One doubling is enough: a piece is under 16 characters and the capacity starts at 64, so a
       single append can't need more than twice the room. */
    if (length + added + 1 > capacity) {
      capacity *= 2;
      s = realloc(s, capacity);
    }
    /* The terminator is copied along with the piece, because the searches below read s as a C
       string. */
    memcpy(s + length, piece, added + 1);
    length += added;
    if (length >= 300) {
      /* A pattern that is missing adds -1, so check can fall as well as rise. */
      check += find(s, "xyz") + find(s, "q1");
      check += (long long)replacedLength(s);
      char upper[21];
      memcpy(upper, s + 100, 20);
      upper[20] = 0;
      for (int k = 0; k < 20; k++) upper[k] = (char)toupper((unsigned char)upper[k]);
      check += (unsigned char)upper[0];
      pieces++;
      length = 0;
      s[0] = 0;
    }
  }
  printf("strings %lld %d %zu\n", check, pieces, length);
  free(s);
  return 0;
}
