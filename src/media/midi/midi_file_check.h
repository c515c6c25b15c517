#pragma once
// A structural check of Standard MIDI File bytes before libsmf reads them.
// libsmf stops the process with an assertion on some broken tracks (one
// that runs out without an end-of-track event, running status after a meta
// event, a sysex continuation) and leaks its document on files it refuses,
// so only files it reads whole reach it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarix {

// True when the header (six bytes: format 0 or 1, at least one track,
// time in ticks a beat) and every chunk after it fill the bytes exactly,
// and every track's events parse whole up to an end-of-track event: delta
// times, channel messages with or without running status, whole sysex
// messages, meta events (those of a fixed length with that length). Meta
// and sysex events end running status.
bool midiFileIsWellFormed(const uint8_t* bytes, size_t size);

// The header and the track chunks of well-formed bytes, in order, without
// the chunks of other types: readers skip those wherever they stand, and
// libsmf would take one before a track in the track's place.
std::vector<uint8_t> midiHeaderAndTracks(const uint8_t* bytes, size_t size);

}  // namespace quarix
