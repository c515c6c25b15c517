/*
 * Fills a midi object's three maps from the file named by its "filename" property. Setting the
 * name runs the reader, and the notes it returns are spread over the maps under shared integer
 * keys.
 */
#include "media/midi/midi_natives.h"

#include "media/midi/midi_notes.h"
#include "objects/core/map_support.h"
#include "support/log.h"

namespace quarix {

void midiInit(MidiRecord* midi) {
  if (!midi) return;
  midi->filename = nullptr;
  midi->document = nullptr;
  midi->times = midi->notes = midi->velocities = nullptr;
}

void midiDestroy(MidiRecord*) {}

void midiOnSetFilename(MidiRecord* midi) {
  if (!midi) return;
  // The reader holds the document only while it walks it, so "SMF" is
  // never left holding one.
  midi->document = nullptr;
  const std::optional<std::vector<MidiNote>> notes = readMidiNotesFromFile(toUtf8OrEmpty(midi->filename));
  if (!notes) {
    logPrintf(kLogWarning, "MIDI load failed");
    return;
  }
  // Reached only after a successful read. A valid file without notes leaves all three maps null.
  midi->times = midi->notes = midi->velocities = nullptr;
  // One key ties the maps together: a first note of C4 at 500 ms with velocity 64 gives times[0] =
  // 500, notes[0] = "C4-on" and velocities[0] = 64.
  int32_t key = 0;
  for (const MidiNote& note : *notes) {
    static_cast<MapCell*>(i32IndexCreate(&midi->times, kTypeUint32, key))->unsignedInteger = note.milliseconds;
    static_cast<MapCell*>(i32IndexCreate(&midi->notes, kTypeString, key))->pointer = scriptStringFromStdString(note.name);
    static_cast<MapCell*>(i32IndexCreate(&midi->velocities, kTypeInt32, key))->integer = note.velocity;
    ++key;
  }
}

bool midiSaveAs(MidiRecord*, ScriptString*, float) { return false; }

}  // namespace quarix
