// Outside bytes into the midi class's note reader: any input is refused or
// read without reading past its end.
#include <cstddef>
#include <cstdint>

#include "media/midi/midi_notes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)quarix::readMidiNotes(data, size);
  return 0;
}
