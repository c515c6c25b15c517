// libFuzzer target: arbitrary bytes as a script's source, parsed, compiled
// and verified (never run): the code generator's paths on bad input.
#include "fuzz_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::test::loadWithoutRunning(data, size, "fuzz.q");
  return 0;
}
