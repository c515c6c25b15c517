#pragma once
// A structural check of Standard MIDI File bytes before libsmf reads them:
// libsmf stops the process with an assertion on some broken tracks (one
// that runs out without an end-of-track event), so only files whose every
// chunk and event lies whole within the bytes reach it.

#include <cstddef>
#include <cstdint>

namespace quarix {

// True when the header chunk (format 0 or 1, time in ticks a beat) and
// every track chunk lie within the bytes,
// and every track's events (delta times, channel messages with or without
// running status, sysex and meta events) parse whole up to an end-of-track
// event.
bool midiFileIsWellFormed(const uint8_t* bytes, size_t size);

}  // namespace quarix
