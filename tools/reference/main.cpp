// quarix_reference OUTPUT.md: writes the script reference of the built-in
// types to OUTPUT.md.
#include <cstdio>
#include <fstream>

#include "reference_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarix_reference OUTPUT.md\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "quarix_reference: cannot write %s\n", argv[1]);
    return 1;
  }
  out << quarix::scriptReference();
  out.close();
  if (!out) {
    std::fprintf(stderr, "quarix_reference: writing %s failed\n", argv[1]);
    return 1;
  }
  return 0;
}
