#pragma once
// The note events of a Standard MIDI File, in time order: note-on and
// note-off on any channel, with their time in milliseconds and their note
// name ("C4-on", "A4-off").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarix {

struct MidiNote {
  uint32_t milliseconds;
  std::string name;  // "%s%d" of the note, then "-on" or "-off"
  int32_t velocity;
};

// "C#4" for 61, "C-1" for 0.
std::string midiNoteName(int note);

// Null when the bytes are not a whole MIDI file (midiFileIsWellFormed) or
// libsmf cannot read them. Events shorter than a status byte and two data
// bytes are skipped, never read past.
std::optional<std::vector<MidiNote>> readMidiNotes(const void* bytes, size_t size);
std::optional<std::vector<MidiNote>> readMidiNotesFromFile(const std::string& path);

}  // namespace quarix
