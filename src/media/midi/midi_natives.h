#pragma once
// The midi class: setting "filename" reads the file's note events into
// three parallel maps (times in ms, note names, velocities).

#include <cstdint>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct MapHandle;

struct MidiRecord {
  ObjectHeaderLayout header;
  ScriptString* filename;  // "filename": setting it loads
  void* document;          // "SMF": the document while loading, else null
  MapHandle* times;        // "times": map of uint32
  MapHandle* notes;        // "notes": map of string
  MapHandle* velocities;   // "velocities": map of int32
};

void midiInit(MidiRecord* midi);
void midiDestroy(MidiRecord* midi);
// A failed load logs "MIDI load failed" and keeps the earlier maps.
void midiOnSetFilename(MidiRecord* midi);
bool midiSaveAs(MidiRecord* midi, ScriptString* filename, float value);

}  // namespace quarix
