// libFuzzer target: arbitrary bytes as a compiled program (bitcode) read
// back by the loader: the reader, the metadata records and the symbol
// check, never the program itself.
#include "fuzz_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::test::loadWithoutRunning(data, size, "fuzz.qbc");
  return 0;
}
