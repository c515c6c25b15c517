/* String handling as scripts do it: a record formatted, split into fields,
 * searched, sliced, upper-cased and edited, once per iteration.
 * Argument: iterations. */
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  int64_t check = 0;
  for (int i = 0; i < n; i++) {
    char record[128];
    int length = snprintf(record, sizeof record, "id=%d;name=user%d;score=%d;tag=abc", i, i % 977, i * 7 % 1000);
    char* fields[8];
    int count = 0;
    char copy[128];
    memcpy(copy, record, (size_t)length + 1);
    for (char* field = strtok(copy, ";"); field != NULL && count < 8; field = strtok(NULL, ";")) {
      fields[count++] = strdup(field);
    }
    check += count;
    check += strstr(record, "score") - record;
    check += 5;
    check += toupper((unsigned char)fields[1][9]);
    /* "abc" occurs once, at the end: replaced by "xy". */
    char* edited = malloc((size_t)length + 1);
    char* at = strstr(record, "abc");
    size_t before = (size_t)(at - record);
    memcpy(edited, record, before);
    memcpy(edited + before, "xy", 2);
    strcpy(edited + before + 2, at + 3);
    check += (int64_t)strlen(edited);
    free(edited);
    for (int f = 0; f < count; f++) free(fields[f]);
  }
  printf("text %lld\n", (long long)check);
  return 0;
}
