// The Declarer of the midi class.

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "media/midi/midi_natives.h"

namespace quarix {
namespace {

// A descriptor already in the cache is returned at once, so the class, its properties and its
// natives are declared only when the lookup finds nothing.
TypeDescriptor* declareMidi(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* midi = types.declareClass("midi", types.typeDescriptor(kClassObject));
  // The properties follow the members of MidiRecord after its header, in order and in type, so a
  // change to one needs the same change in the other. Only "filename" has an on-set native.
  types.declareProperty(midi, "filename", kTypeString, NativeBinder::onSet<&midiOnSetFilename>(), nullptr);
  types.declareProperty(midi, "SMF", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(midi, "times", types.mapTypeOf(kTypeUint32), nullptr, nullptr);
  types.declareProperty(midi, "notes", types.mapTypeOf(kTypeString), nullptr, nullptr);
  types.declareProperty(midi, "velocities", types.mapTypeOf(kTypeInt32), nullptr, nullptr);
  NativeBinder bind(types, midi);
  bind.constructor<&midiInit>();
  bind.destructor<&midiDestroy>();
  bind.method<&midiSaveAs>("save_as");
  return cache.keep(types, midi);
}

const DeclarerRegistrar midiRegistrar("midi", declareMidi);

}  // namespace
}  // namespace quarix
