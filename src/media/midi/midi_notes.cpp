#include "media/midi/midi_notes.h"

#include <smf.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quarix {
namespace {

constexpr std::array<const char*, 12> kNoteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;

struct Document {
  smf_t* smf;
  explicit Document(smf_t* loaded) : smf(loaded) {}
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() {
    if (smf) smf_delete(smf);
  }
};

std::vector<MidiNote> notesOf(smf_t* smf) {
  std::vector<MidiNote> notes;
  smf_rewind(smf);
  while (smf_event_t* event = smf_get_next_event(smf)) {
    if (smf_event_is_metadata(event)) continue;
    if (event->midi_buffer == nullptr || event->midi_buffer_length < 3) continue;
    const uint8_t kind = event->midi_buffer[0] & 0xF0;
    if (kind != kNoteOn && kind != kNoteOff) continue;
    const double milliseconds = std::floor(event->time_seconds * 1000.0);
    MidiNote note;
    note.milliseconds = milliseconds <= 0 ? 0 : milliseconds >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(milliseconds);
    note.name = midiNoteName(event->midi_buffer[1]) + (kind == kNoteOn ? "-on" : "-off");
    note.velocity = event->midi_buffer[2];
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace

std::string midiNoteName(int note) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", kNoteNames[static_cast<size_t>(note % 12)], note / 12 - 1);
  return text;
}

std::optional<std::vector<MidiNote>> readMidiNotes(const void* bytes, size_t size) {
  if (bytes == nullptr || size == 0 || size > INT32_MAX) return std::nullopt;
  Document document(smf_load_from_memory(bytes, static_cast<int>(size)));
  if (document.smf == nullptr) return std::nullopt;
  return notesOf(document.smf);
}

std::optional<std::vector<MidiNote>> readMidiNotesFromFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  Document document(smf_load(path.c_str()));
  if (document.smf == nullptr) return std::nullopt;
  return notesOf(document.smf);
}

}  // namespace quarix
