/*
 * Reads the note events of a MIDI file into plain values. A path becomes bytes, the bytes pass the
 * structural check, chunks other than tracks are dropped, and libsmf parses what remains. The walk
 * over its events copies out time, name and velocity, so the result outlives the library's
 * document.
 */
#include "media/midi/midi_notes.h"

#include <smf.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/midi/midi_file_check.h"

namespace quarix {
namespace {

constexpr std::array<const char*, 12> kNoteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;

// Sole owner of the libsmf document: it is freed on every return path, and copying is deleted
// because two owners would free it twice.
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
  // Rewinding puts every track at its start; libsmf then merges the tracks by time.
  smf_rewind(smf);
  while (smf_event_t* event = smf_get_next_event(smf)) {
    if (smf_event_is_metadata(event)) continue;
    if (event->midi_buffer == nullptr || event->midi_buffer_length < 3) continue;
    // The low four bits are the channel, so 0x93 masks to 0x90, a note-on.
    const uint8_t kind = event->midi_buffer[0] & 0xF0;
    if (kind != kNoteOn && kind != kNoteOff) continue;
    const double milliseconds = std::floor(event->time_seconds * 1000.0);
    MidiNote note;
    // Clamped first, because converting an out-of-range double to an integer is undefined.
    note.milliseconds = milliseconds <= 0 ? 0 : milliseconds >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(milliseconds);
    // The suffix follows the status byte alone: a note-on with velocity 0 stays "-on".
    note.name = midiNoteName(event->midi_buffer[1]) + (kind == kNoteOn ? "-on" : "-off");
    note.velocity = event->midi_buffer[2];
    notes.push_back(std::move(note));
  }
  return notes;
}

// The library reports every oddity of a file on standard error; the caller
// logs the one line that matters.
void discardLibraryMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void quietLibraryWarnings() {
  // The static initialiser installs the handler once, on the first call.
  static const bool installed = (g_log_set_handler("libsmf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), discardLibraryMessage, nullptr), true);
  (void)installed;
}

}  // namespace

// The note must not be negative, or the remainder would index outside the table. For 69, 69 % 12 =
// 9 picks "A" and 69 / 12 - 1 = 4 gives "A4".
std::string midiNoteName(int note) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", kNoteNames[static_cast<size_t>(note % 12)], note / 12 - 1);
  return text;
}

std::optional<std::vector<MidiNote>> readMidiNotes(const void* bytes, size_t size) {
  // libsmf takes the length as an int, hence the upper limit.
  if (bytes == nullptr || size == 0 || size > INT32_MAX) return std::nullopt;
  const auto* file = static_cast<const uint8_t*>(bytes);
  if (!midiFileIsWellFormed(file, size)) return std::nullopt;
  const std::vector<uint8_t> tracks = midiHeaderAndTracks(file, size);
  quietLibraryWarnings();
  Document document(smf_load_from_memory(tracks.data(), static_cast<int>(tracks.size())));
  if (document.smf == nullptr) return std::nullopt;
  return notesOf(document.smf);
}

std::optional<std::vector<MidiNote>> readMidiNotesFromFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return readMidiNotes(bytes.data(), bytes.size());
}

}  // namespace quarix
