#!/usr/bin/env bash
# Writes the static models bench's model to stdout: an OBJ grid half a unit
# across of 50 x 100 squares (10,000 triangles, 5,151 vertices) facing +z,
# the same grid plain_models.c draws.
awk 'BEGIN {
  columns = 50; rows = 100
  for (j = 0; j <= rows; j++)
    for (i = 0; i <= columns; i++)
      printf "v %.6f %.6f 0\n", -0.25 + 0.5 * i / columns, -0.25 + 0.5 * j / rows
  print "vn 0 0 1"
  for (j = 0; j < rows; j++)
    for (i = 0; i < columns; i++) {
      a = j * (columns + 1) + i + 1; b = a + 1; c = a + columns + 1; d = c + 1
      printf "f %d//1 %d//1 %d//1\nf %d//1 %d//1 %d//1\n", a, b, d, a, d, c
    }
}'
